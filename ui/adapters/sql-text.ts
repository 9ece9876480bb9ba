// Building SQL Server statement texts. Names from the settings go in only through
// sqlIdentifier; values never go in at all, only as numbered parameters.

/** Parameter n as the backend declares it; on a case-sensitive server "@p1" would be undeclared. */
export const param = (n: number): string => `@P${n}`

/** Each part delimited with "]" doubled; a part with a dot in it stays one name. */
export function sqlIdentifier(...parts: string[]): string {
  return parts.map((part) => `[${part.replaceAll(']', ']]')}]`).join('.')
}

// One or more parts, each in brackets with every "]" inside doubled: nothing in it
// can end the name early.
const delimitedName = /^\[(?:[^\]]|\]\])*\](?:\.\[(?:[^\]]|\]\])*\])*$/

/** A stored table name: "[schema].[table]" as the setup lists it, or a bare name from older settings. */
export const tableIdentifier = (stored: string): string => (delimitedName.test(stored) ? stored : sqlIdentifier(stored))

export type SqlBatch = { query: string; values: unknown[] }

/**
 * One statement per row in a single text that either writes every row or none.
 * `statement` writes its k-th value as p(k); the rows' values are numbered on.
 */
export function allOrNothing(statement: (p: (k: number) => string) => string, rows: unknown[][]): SqlBatch {
  const statements: string[] = []
  const values: unknown[] = []
  for (const row of rows) {
    const offset = values.length
    statements.push(`${statement((k) => param(offset + k))};`)
    values.push(...row)
  }
  return { query: ['SET XACT_ABORT ON;', 'BEGIN TRAN;', ...statements, 'COMMIT TRAN;'].join(' '), values }
}
