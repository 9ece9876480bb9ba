// Times on the board: "03/07/2026 4:05:09 PM", local time.
import { twoDigits } from '../shell/clock-text'

export function boardTime(at: Date): string {
  const hour = at.getHours() % 12 || 12
  const half = at.getHours() < 12 ? 'AM' : 'PM'
  return `${twoDigits(at.getMonth() + 1)}/${twoDigits(at.getDate())}/${at.getFullYear()} ${hour}:${twoDigits(at.getMinutes())}:${twoDigits(at.getSeconds())} ${half}`
}
