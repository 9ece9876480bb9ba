// The eight pharmacy systems, in the order of every list that shows them.
export const softwareIds = [
  'Liberty',
  'Pioneer',
  'Database',
  'PioneerApi',
  'ScriptPro',
  'CustomQR',
  'PrimeRX',
  'ComputerRX',
] as const

export type SoftwareId = (typeof softwareIds)[number]

export const isSoftwareId = (id: unknown): id is SoftwareId => softwareIds.includes(id as SoftwareId)

/** "PioneerApi" gives "Pioneer Api", "CustomQR" gives "Custom QR". */
export function softwareLabel(id: string): string {
  const spaced = id.replace(/([a-z])([A-Z])/g, '$1 $2')
  return spaced.charAt(0).toUpperCase() + spaced.slice(1)
}

export type MainView = 'orderBoardView' | 'directShipView'

const mainViews: Record<SoftwareId, MainView> = {
  Liberty: 'directShipView',
  Pioneer: 'directShipView',
  Database: 'directShipView',
  PioneerApi: 'directShipView',
  ScriptPro: 'directShipView',
  CustomQR: 'directShipView',
  PrimeRX: 'orderBoardView',
  ComputerRX: 'orderBoardView',
}

export const viewForSoftware = (id: string): MainView => (isSoftwareId(id) ? mainViews[id] : 'directShipView')
