// The order record the courier is sent to book (PascalCase, the courier's own names);
// it names nothing of the page, so the adapters' interface can name it too.
export type CourierLocation = {
  ContactName: string
  CompanyName: string
  AddressLine1: string
  AddressLine2: string
  City: string
  State: string
  PostalCode: string
  Country: string
  Comments: string
  Email: string
  Phone: string
  Category: string
  LatitudeLongitude: string
}

export type CourierOrder = {
  RequestedBy: string
  Description: string
  Comments: string
  ReferenceNumber: string
  PriceSet: unknown
  Refrigerated: boolean
  DeclaredValue: unknown
  CollectionLocation: CourierLocation
  DeliveryLocation: CourierLocation
  CollectionSignatureRequired: boolean
  DeliverySignatureRequired: boolean
  SuppressUserNotification: boolean
}
