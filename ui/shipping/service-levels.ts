// The courier's service levels for a screen that offers them: a failure is told
// to the user and logged, and answers null.
import { toast } from '../components/toast'
import { isError } from '../shell/result'
import { CourierApi } from '../courier/courier-api'
import type { PriceSet } from '../courier/courier-types'

const serviceLevelsFailedText = 'Service levels could not be retrieved. Please try again'

export async function loadServiceLevels(
  courier: Pick<typeof CourierApi, 'getServiceLevels'> = CourierApi,
): Promise<PriceSet[] | null> {
  const result = await courier.getServiceLevels()
  if (isError(result)) {
    toast.error(serviceLevelsFailedText)
    console.error('Service levels could not be retrieved:', result)
    return null
  }
  return result.data
}
