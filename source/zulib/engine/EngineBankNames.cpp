// Filled in by the program-state and bank-name work.
