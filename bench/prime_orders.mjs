// The PrimeRx board the benchmarks open: its settings, and the rows they put straight
// into the app's database.
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';

import { writeStoredSettings } from '../e2e/support/app.mjs';

/** Settings of a PrimeRx pharmacy with its folder in the home, talking to the courier stand-in. */
export async function writePrimeSettings(home, courier, sections = {}) {
  const folder = join(home.home, 'prime-in');
  await mkdir(folder, { recursive: true });
  await writeStoredSettings(home, {
    currentSelection: 'PrimeRX',
    settings: {
      primeImportPath: folder, primeExportPath: folder, createNewLine: false, verboseLogging: false,
      locationDefaults: { defaultPriceLevelId: '3', defaultPriceLevelString: 'Same Day', refreshRate: 60, deliveryHistory: 7 },
    },
  }, { courier: { apiUrl: courier.origin, apiKey: '' }, ...sections });
}

// Rows first..first+count-1 as the PrimeRx import leaves them, with the list's status,
// tracking and delivery values (SQL expressions over i); one in ten outside the service area.
export const seedSql = (count, list, first = 1) => `
WITH RECURSIVE n(i) AS (SELECT ${first} UNION ALL SELECT i + 1 FROM n WHERE i < ${first + count - 1})
INSERT INTO prime (order_id, status, description, rx_list, comments, reference_number, price_set_id, price_set_text,
  declared_value, refrigerated, collection_signature_required, delivery_signature_required, suppress_user_notification,
  tracking_number, created_date, delivery_date, notes,
  collection_location_contact_name, collection_location_company_name, collection_location_address_line_1,
  collection_location_address_line_2, collection_location_city, collection_location_state, collection_location_postal_code,
  collection_location_country, collection_location_comments, collection_location_email, collection_location_phone,
  collection_location_category, collection_location_latitude_longitude,
  delivery_location_contact_name, delivery_location_company_name, delivery_location_address_line_1,
  delivery_location_address_line_2, delivery_location_city, delivery_location_state, delivery_location_postal_code,
  delivery_location_country, delivery_location_comments, delivery_location_email, delivery_location_phone,
  delivery_location_category, delivery_location_latitude_longitude)
SELECT 'PX' || (100000 + i), ${list.status}, 'The Order Contains: ' || char(10) || 'RX' || i || char(10), 'RX' || i,
  'Leave at the door ' || i, 'PX' || (100000 + i), '3', 'Same Day', '', 0, 0, 0, '', ${list.tracking},
  '2026-12-15 09:00:00', ${list.delivered}, '',
  'Ann Lee', 'Main Street Pharmacy', '100 Main St', '', 'Austin', 'TX', '73301', 'USA', '', '', '512-555-0100', '', '',
  'Patient ' || i, '', i || ' Oak Ave', '', 'Austin', 'TX', CASE WHEN i % 10 = 0 THEN '99999' ELSE '73301' END,
  'USA', '', '', '512-555-' || printf('%04d', i % 10000), '', ''
FROM n;`;
