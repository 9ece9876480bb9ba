// Times on the board: "03/07/2026 4:05:09 PM", local time.
const pad = (n: number) => String(n).padStart(2, '0')

export function boardTime(at: Date): string {
  const hour = at.getHours() % 12 || 12
  const half = at.getHours() < 12 ? 'AM' : 'PM'
  return `${pad(at.getMonth() + 1)}/${pad(at.getDate())}/${at.getFullYear()} ${hour}:${pad(at.getMinutes())}:${pad(at.getSeconds())} ${half}`
}
