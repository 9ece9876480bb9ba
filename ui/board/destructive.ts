// The look of the board's Cancel and Close buttons beside the red primary ones.
export const destructive = 'border-red-300! text-red-700! hover:bg-red-50!'
