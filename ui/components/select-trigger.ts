// How the kit's closed select looks, shared by the select and its stand-in in long tables.
export const selectTriggerClass = (invalid?: boolean) => [
  'flex h-9 w-full items-center justify-between rounded-md border bg-white px-3 text-sm text-gray-900',
  'focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-red-600/40',
  'disabled:cursor-not-allowed disabled:bg-gray-50 disabled:opacity-60',
  invalid ? 'border-red-500' : 'border-gray-300',
]
