// What a shipping label shows, as the screens fill it in.

export type LabelAddress = {
  name: string
  company: string
  address: string
  city: string
  state: string
  zipCode: string
  phone: string
}

export type LabelData = {
  trackingNumber: string
  serviceType: string
  /** The pharmacy's location; its `name` is carried but not printed. */
  shipFrom: LabelAddress
  shipTo: LabelAddress
  description: string
  specialInstructions: string
  signatureRequired: boolean
  refrigerated: boolean
}

export type LabelOptions = {
  includeDescription?: boolean
  includeSpecialInstructions?: boolean
  /**
   * The printer's dots in an inch of the label as it prints (its resolution times the
   * label's scale onto its paper); the bars are laid on them.
   */
  dotsPerLabelInch?: number
  /** Where the first of those dots across starts on the label, in points; 0 where not given. */
  firstDotAt?: number
}
