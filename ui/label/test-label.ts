// The sample label of the test print, sent from the pharmacy in the settings.
import type { LabelData } from './label-data'
import { sampleLabel } from './sample-label'
import { shipFromLocation } from './ship-from'

export function createTestLabel(): LabelData {
  return sampleLabel(shipFromLocation())
}
