// Time to lay out shipping labels: 100 label PDFs of the sample label, each made
// from scratch as a print makes it (the logo read anew, nothing cached).
// Run: node ui/node_modules/.bin/jiti bench/label_pdf.ts [count]
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { generateLabelPdf } from '../ui/label/label-pdf'
import { sampleLabel } from '../ui/label/sample-label'

const count = Number(process.argv[2] ?? 100)
const logoFile = join(import.meta.dirname, '../ui/public/images/print_logo_stacked.png')
const assets = { loadLogo: async () => new Uint8Array(readFileSync(logoFile)) }
const options = { includeDescription: true, includeSpecialInstructions: true }
const label = (i: number) => ({
  ...sampleLabel({
    name: 'Ann Lee',
    company: 'Main Street Pharmacy',
    address: '100 Main St',
    city: 'Arlington',
    state: 'VA',
    zipCode: '22201',
    phone: '703-555-0100',
  }),
  trackingNumber: `Q${String(100000000 + i)}`,
})

await generateLabelPdf(label(0), options, assets) // warm-up: module loading and JIT
const start = performance.now()
let bytes = 0
for (let i = 0; i < count; i++) bytes += (await generateLabelPdf(label(i), options, assets)).length
const ms = performance.now() - start
console.log(`${count} labels in ${ms.toFixed(0)} ms (${(ms / count).toFixed(1)} ms each, ${(bytes / count / 1024).toFixed(0)} KiB each)`)
