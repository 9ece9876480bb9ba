// The City, State and Zip row of an address: State and Zip keep room for a whole
// value and a short message at any text size; City takes the rest.
export const cityStateZip = 'grid grid-cols-[minmax(0,3fr)_minmax(6rem,1fr)_minmax(6.5rem,2fr)] gap-4 *:min-w-0'
