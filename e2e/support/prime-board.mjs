// A PrimeRx board ready to open: its folders, settings against the courier given,
// and an import file holding the order lines given (import.csv's own columns).
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';

import { writeStoredSettings } from './app.mjs';

export const PRIME_PRINTER = 'Label_Printer';
const HEADER = 'OrderID,FirstName,LastName,Add1,Add2,State,City,ZipCode,RxList,RxCount,PhoneNum,Notes';

export async function writePrimeBoard(home, courier, orderLines) {
  const folders = { in: join(home.home, 'prime-in'), out: join(home.home, 'prime-out') };
  for (const folder of Object.values(folders)) await mkdir(folder, { recursive: true });
  await writeStoredSettings(home, {
    currentSelection: 'PrimeRX',
    settings: {
      primeImportPath: folders.in, primeExportPath: folders.out, createNewLine: false, verboseLogging: false,
      locationDefaults: { defaultPriceLevelId: '3', defaultPriceLevelString: 'Same Day', refreshRate: 1, deliveryHistory: 7 },
    },
  }, {
    courier: { apiUrl: courier.origin, apiKey: '' },
    location: {
      address1: '100 Main St', company: 'Main Street Pharmacy', suite: '', city: 'Austin', state: 'TX',
      zipCode: '73301', contact: 'Ann Lee', phoneNumber: '512-555-0100',
    },
    printer: { selectedPrinter: PRIME_PRINTER, includeDescription: false, includeSpecialInstructions: false },
  });
  await writeFile(join(folders.in, 'import.csv'), [HEADER, ...orderLines, ''].join('\n'));
  return folders;
}
