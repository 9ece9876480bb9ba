import { describe, expect, it } from 'vitest'
import { allOrNothing, sqlIdentifier, tableIdentifier } from './sql-text'

describe('sqlIdentifier', () => {
  it.each([
    ['Customers', '[Customers]'],
    ['Last Name', '[Last Name]'],
    ['x]', '[x]]]'],
    ['x] FROM t; DELETE FROM Customers; --', '[x]] FROM t; DELETE FROM Customers; --]'],
    ['"]; DROP TABLE x; --', '["]]; DROP TABLE x; --]'],
    ['[already]', '[[already]]]'],
    ["O'Brien", "[O'Brien]"],
    ['dbo.Customers', '[dbo.Customers]'],
    ['', '[]'],
  ])('%j is one delimited name: %s', (name, quoted) => {
    expect(sqlIdentifier(name)).toBe(quoted)
  })

  it('quotes a schema-qualified name part by part', () => {
    expect(sqlIdentifier('Point]OfSale', 'Ship.ment')).toBe('[Point]]OfSale].[Ship.ment]')
  })

  it('a quoted name never ends its delimiters early', () => {
    // Whatever the name, the text between the outer brackets has only doubled "]".
    for (const name of [']', ']]', 'a]]b', '];--', '] ]']) {
      const inner = sqlIdentifier(name).slice(1, -1)
      expect(inner.replaceAll(']]', '')).not.toContain(']')
    }
  })
})

describe('tableIdentifier', () => {
  it.each([
    ['[dbo].[Patients]', '[dbo].[Patients]'],
    ['[Point]]OfSale].[Ship.ment]', '[Point]]OfSale].[Ship.ment]'],
    ['[Patients]', '[Patients]'],
    ['Patients', '[Patients]'],
    ['dbo.Patients', '[dbo.Patients]'],
    // Anything that is not wholly delimited parts is taken as one bare name.
    ['[a]]', '[[a]]]]]'],
    ['[a]; DROP TABLE x; --[b]', '[[a]]; DROP TABLE x; --[b]]]'],
    ['[a].[b] ', '[[a]].[b]] ]'],
    ['', '[]'],
  ])('%j enters a statement as %s', (stored, sql) => {
    expect(tableIdentifier(stored)).toBe(sql)
  })
})

describe('allOrNothing', () => {
  it('numbers each row’s parameters on from the last and wraps the rows in one aborting transaction', () => {
    const batch = allOrNothing(
      (p) => `INSERT INTO t (a, b) VALUES (${p(1)}, ${p(2)})`,
      [
        ['r1', 'T'],
        ['r2', 'T'],
        ['r3', 'T'],
      ],
    )
    expect(batch.query).toBe(
      'SET XACT_ABORT ON; BEGIN TRAN; INSERT INTO t (a, b) VALUES (@P1, @P2); INSERT INTO t (a, b) VALUES (@P3, @P4); ' +
        'INSERT INTO t (a, b) VALUES (@P5, @P6); COMMIT TRAN;',
    )
    expect(batch.values).toEqual(['r1', 'T', 'r2', 'T', 'r3', 'T'])
  })
})
