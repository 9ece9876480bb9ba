// Line breaking for the label's texts, measured in the current font.

export type MeasureWidth = (text: string) => number

/**
 * Paragraphs at line breaks, words at single spaces, as many words on a line as fit
 * within `limit`; a word wider than the whole limit is broken between characters, its
 * first piece completing the current line. An empty text gives one empty line.
 */
export function wrapText(text: string, limit: number, width: MeasureWidth): string[] {
  const lines: string[] = []
  for (const paragraph of text.split(/\r?\n/)) lines.push(...wrapParagraph(paragraph, limit, width))
  return lines
}

function wrapParagraph(paragraph: string, limit: number, width: MeasureWidth): string[] {
  const lines: string[] = []
  let line: string | null = null
  for (const word of paragraph.split(' ')) {
    const candidate: string = line === null ? word : `${line} ${word}`
    if (width(candidate) <= limit) {
      line = candidate
    } else if (width(word) <= limit) {
      if (line !== null) lines.push(line)
      line = word
    } else {
      line = breakWord(word, line, limit, width, lines)
    }
  }
  lines.push(line ?? '')
  return lines
}

// Fills the current line with the word's first characters, then whole lines of the
// rest; answers the last piece, which becomes the current line.
function breakWord(word: string, line: string | null, limit: number, width: MeasureWidth, lines: string[]): string {
  let prefix = line === null ? '' : `${line} `
  let rest = Array.from(word)
  for (;;) {
    let take = 0
    while (take < rest.length && width(prefix + rest.slice(0, take + 1).join('')) <= limit) take++
    // A single character wider than the limit still goes somewhere.
    if (take === 0 && prefix === '') take = 1
    if (take === rest.length) return prefix + rest.join('')
    // Nothing fits after the current line: it ends as it was.
    lines.push(take === 0 ? prefix.slice(0, -1) : prefix + rest.slice(0, take).join(''))
    rest = rest.slice(take)
    prefix = ''
  }
}

const ellipsis = '…'

/** The longest start of `text` that fits within `limit` with "…" after it. */
export function endWithEllipsis(text: string, limit: number, width: MeasureWidth): string {
  const characters = Array.from(text)
  for (let n = characters.length; n > 0; n--) {
    const cut = characters.slice(0, n).join('').trimEnd() + ellipsis
    if (width(cut) <= limit) return cut
  }
  return ellipsis
}

/** The text when it fits within `limit`, else cut so that "…" shows the cut. */
export function cutToWidth(text: string, limit: number, width: MeasureWidth): string {
  return width(text) <= limit ? text : endWithEllipsis(text, limit, width)
}

/** At most `most` lines; when some are dropped, the last one kept ends with "…". */
export function keepLines(lines: string[], most: number, limit: number, width: MeasureWidth): string[] {
  if (lines.length <= most) return lines
  if (most <= 0) return []
  const kept = lines.slice(0, most)
  kept[most - 1] = endWithEllipsis(kept[most - 1]!, limit, width)
  return kept
}
