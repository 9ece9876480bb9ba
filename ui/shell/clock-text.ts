// Local dates and times as the pharmacy's staff read them: every part in two digits.
export const twoDigits = (n: number) => String(n).padStart(2, '0')

/** "14:05": the hours and minutes of a local time, on a 24-hour clock. */
export const hoursAndMinutes = (at: Date) => `${twoDigits(at.getHours())}:${twoDigits(at.getMinutes())}`
