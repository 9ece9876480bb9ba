// The page's client of the PioneerRx enterprise API: every request is signed with
// the three prx- headers and handed to the backend, which makes the HTTPS exchange.
import type { PioneerRequestHeaders } from '../shell/command-records'
import { handlePioneerApiRequest as sendThroughBackend, isDevMode } from '../shell/commands'
import type { PioneerRequests } from '../courier/pioneer-shipment-add'
import { getPioneerVendorKey } from '../shell/pioneer-vendor-key'
import { logInfo } from './verbose-log'

export type PioneerApiParameter = { Name: string; Value: unknown }
export type PioneerApiRequest = { MethodName: string; Version: string; ParameterCollection: PioneerApiParameter[] }
export type { PioneerRequestHeaders }

export { getPioneerVendorKey }

/** Scheme, host and a non-default port; throws the URL parser's error on text that is no absolute URL. */
export function getPioneerOrigin(url: string): string {
  return new URL(url.trim()).origin
}

export const httpsRequired = 'Pioneer API URL must use HTTPS'

/** The origin, refused when it is not https: the request carries the vendor key and a replayable signature. */
export function securePioneerOrigin(url: string): string {
  const origin = getPioneerOrigin(url)
  if (!origin.startsWith('https://')) throw new Error(httpsRequired)
  return origin
}

function utf16le(text: string): Uint8Array {
  const bytes = new Uint8Array(text.length * 2)
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i)
    bytes[2 * i] = unit & 0xff
    bytes[2 * i + 1] = unit >> 8
  }
  return bytes
}

function base64(bytes: Uint8Array): string {
  let binary = ''
  for (const byte of bytes) binary += String.fromCharCode(byte)
  return btoa(binary)
}

/** Base64 of SHA-512 over the UTF-16LE units of timestamp + shared key. */
export async function pioneerSignature(timestamp: string, sharedKey: string): Promise<string> {
  const digest = await crypto.subtle.digest('SHA-512', utf16le(timestamp + sharedKey) as BufferSource)
  return base64(new Uint8Array(digest))
}

/** A fresh timestamp and its signature; one set serves exactly one request. */
export async function createPioneerHeaders(
  sharedKey: string,
  vendorKey: string,
  now: Date = new Date(),
): Promise<PioneerRequestHeaders> {
  const timestamp = now.toISOString()
  return {
    'prx-timestamp': timestamp,
    'prx-signature': await pioneerSignature(timestamp, sharedKey),
    'prx-api-key': vendorKey,
  }
}

export const pioneerBaseParameters = (apiUser: string): PioneerApiParameter[] => [
  { Name: 'RequestedByEmployeeID', Value: apiUser },
]

export const createPioneerPayload = (methodName: string, parameters: PioneerApiParameter[]): PioneerApiRequest => ({
  MethodName: methodName,
  Version: '1.0',
  ParameterCollection: parameters,
})

const longValue = 200
const rawResponseShown = 500

const redactedParameter = (parameter: PioneerApiParameter): PioneerApiParameter =>
  typeof parameter?.Value === 'string' && parameter.Value.length > longValue
    ? { ...parameter, Value: `[BASE64 ~${Math.round(parameter.Value.length / 1024)}KB]` }
    : parameter

function redacted(context: Record<string, unknown>): Record<string, unknown> {
  const copy: Record<string, unknown> = { ...context }
  const headers = context.headers
  if (headers && typeof headers === 'object') {
    const safe: Record<string, unknown> = { ...(headers as Record<string, unknown>) }
    for (const secret of ['prx-api-key', 'prx-signature']) if (secret in safe) safe[secret] = '[REDACTED]'
    copy.headers = safe
  }
  const payload = context.payload as { ParameterCollection?: unknown } | undefined
  if (payload && typeof payload === 'object' && Array.isArray(payload.ParameterCollection))
    copy.payload = { ...payload, ParameterCollection: payload.ParameterCollection.map(redactedParameter) }
  return copy
}

/** One Info line with the context, key and signature redacted and long values summarised. */
export function logPioneerRequestContext(tag: string, context: Record<string, unknown>): void {
  logInfo(`[PioneerAPI][${tag}] Request context\n${JSON.stringify(redacted(context))}`)
}

const shortened = (body: string) =>
  body.length <= rawResponseShown ? body : `${body.slice(0, rawResponseShown)}… [truncated ${body.length} chars]`

function logErrorAnswer(body: string, requestUrl: string, headers: Record<string, string>, payload: PioneerApiRequest) {
  let answer: unknown
  try {
    answer = JSON.parse(body)
  } catch {
    return
  }
  if (!answer || typeof answer !== 'object' || Array.isArray(answer)) return
  const errorMessage = (answer as { errorMessage?: unknown }).errorMessage
  if (!errorMessage) return
  const tag = '[PioneerAPI][handlePioneerApiRequest]'
  logInfo(`${tag} Pioneer returned errorMessage: ${String(errorMessage)}`)
  logPioneerRequestContext('handlePioneerApiRequest', { requestUrl, headers, payload })
  logInfo(`${tag} Raw response: ${shortened(body)}`)
}

/** One enterprise method call; answers PioneerRx's body text whatever its status. */
export async function handlePioneerApiRequest(
  apiUrl: string,
  headers: PioneerRequestHeaders,
  payload: PioneerApiRequest,
  verboseLogging: boolean,
): Promise<string> {
  const origin = securePioneerOrigin(apiUrl)
  const segment = (await isDevMode()) ? 'test/' : ''
  const requestUrl = `${origin}/api/enterprise/method/${segment}process`
  const sent = { ...headers, 'Content-Type': 'application/json' }
  const body = await sendThroughBackend({ requestUrl, payloadString: JSON.stringify(payload), headers: sent })
  if (verboseLogging) logErrorAnswer(body, requestUrl, sent, payload)
  return body
}

/** The client as the shipment recorder uses it for its write-back. */
export const pioneerRequests: PioneerRequests = {
  vendorKey: getPioneerVendorKey,
  headers: (sharedKey, vendorKey) => createPioneerHeaders(sharedKey, vendorKey),
  baseParameters: pioneerBaseParameters,
  payload: createPioneerPayload,
  send: handlePioneerApiRequest,
}
