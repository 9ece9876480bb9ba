import { describe, expect, it } from 'vitest'
import { cutToWidth, keepLines, wrapText } from './wrap'

// One unit per character keeps the cases readable.
const chars = (text: string) => Array.from(text).length

describe('wrapText', () => {
  it.each([
    ['an empty text is one empty line', '', 5, ['']],
    ['words fill a line up to the limit', 'aa bb cc dd', 5, ['aa bb', 'cc dd']],
    ['a line break starts a paragraph; an empty one stays', 'ab\n\ncd', 5, ['ab', '', 'cd']],
    ['CR LF breaks like LF', 'ab\r\ncd', 5, ['ab', 'cd']],
    ['a long word completes the current line first', 'ab cdefghij', 5, ['ab cd', 'efghi', 'j']],
    ['a long word at the start is cut into full lines', 'abcdefghijk', 4, ['abcd', 'efgh', 'ijk']],
    ['a word that merely does not fit moves down whole', 'abc defg', 5, ['abc', 'defg']],
    ['double spaces are kept inside a line', 'a  b', 5, ['a  b']],
    ['a character wider than the limit still gets a line', 'abc', 0.5, ['a', 'b', 'c']],
  ])('%s', (_name, text, limit, lines) => {
    expect(wrapText(text, limit, chars)).toEqual(lines)
  })

  it('measures with the given font metrics, not by characters', () => {
    const wide = (t: string) => Array.from(t).reduce((w, c) => w + (c === 'W' ? 3 : 1), 0)
    expect(wrapText('WW ii WW', 9, wide)).toEqual(['WW ii', 'WW'])
    expect(wrapText('WW ii WW', 9, chars)).toEqual(['WW ii WW'])
  })
})

describe('texts cut to fit', () => {
  it.each([
    ['a text that fits stays whole', 'abcde', 5, 'abcde'],
    ['a longer one ends with "…" inside the limit', 'abcdefgh', 5, 'abcd…'],
    ['no space is left before the "…"', 'abc defgh', 5, 'abc…'],
  ])('%s', (_name, text, limit, shown) => {
    expect(cutToWidth(text, limit, chars)).toBe(shown)
  })

  it.each([
    ['as many lines as allowed are kept whole', ['ab', 'cd'], 2, ['ab', 'cd']],
    ['the last line kept shows that more was dropped', ['ab', 'cd', 'ef'], 2, ['ab', 'cd…']],
    ['a full last line gives up a character for the "…"', ['abcde', 'fghij', 'k'], 2, ['abcde', 'fghi…']],
    ['no room keeps no line', ['ab'], 0, []],
  ])('%s', (_name, lines, most, kept) => {
    expect(keepLines(lines, most, 5, chars)).toEqual(kept)
  })
})
