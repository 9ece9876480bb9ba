// Texts that come from servers (a backend's error, an API's answer) can be whole
// pages; the status line shows their start.
const shownLength = 300

export const forDisplay = (text: string): string =>
  text.length <= shownLength ? text : `${text.slice(0, shownLength)}…`
