// The page's data layer, loaded into the running app's window so a test or a
// benchmark can call it there, through the real bridge and services.
import { pluginRegistry } from '../../ui/adapters/registry'
import { AppSettings } from '../../ui/settings/app-settings'
import { getAppDb, initAppDb } from '../../ui/shipping/app-db'
import { CourierApi } from '../../ui/shipping/courier-api'
import { buildOrderRecord } from '../../ui/shipping/order-record'

Object.assign(window, { __vePageProbe: { AppSettings, CourierApi, buildOrderRecord, getAppDb, initAppDb, pluginRegistry } })
