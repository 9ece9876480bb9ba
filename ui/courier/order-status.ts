// An order's status as the `prime` and `computer` tables store it, and which
// board tab lists each.
import { OrderTabStatus } from './pharmacy-records'

export const OrderStatus = { Canceled: -1, New: 0, InProgress: 1, Delivered: 2 } as const
export type OrderStatus = (typeof OrderStatus)[keyof typeof OrderStatus]

const statusOfTab: Record<string, OrderStatus> = {
  [OrderTabStatus.New]: OrderStatus.New,
  [OrderTabStatus.InProgress]: OrderStatus.InProgress,
  [OrderTabStatus.Delivered]: OrderStatus.Delivered,
  [OrderTabStatus.Canceled]: OrderStatus.Canceled,
}

/** The table status of a tab; none for a value outside the four, which has no orders. */
export const toOrderStatus = (tab: string): OrderStatus | undefined =>
  Object.hasOwn(statusOfTab, tab) ? statusOfTab[tab] : undefined
