// Time to lay out shipping labels: 100 label PDFs of the sample label, each made
// as a print makes it (the logo read anew; its image in the PDF is made at the warm-up).
// Run: node bench/page_module.mjs bench/label_pdf.ts [count]
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { generateLabelPdf } from '../ui/label/label-pdf'
import { sampleLabel } from '../ui/label/sample-label'

const count = Number(process.argv[2] ?? 100)
const logoFile = join(import.meta.dirname, '../ui/public/images/print_logo_stacked.png')
const assets = { loadLogo: async () => new Uint8Array(readFileSync(logoFile)) }
const options = { includeDescription: true, includeSpecialInstructions: true }
const pharmacy = { name: 'B', company: 'Bench Pharmacy', address: '1 Bench Rd', city: 'Reston', state: 'VA', zipCode: '20190', phone: '571-555-0199' }
const label = (i: number) => ({ ...sampleLabel(pharmacy), trackingNumber: `Q${String(100000000 + i)}` })

await generateLabelPdf(label(0), options, assets) // warm-up: module loading and JIT
const start = performance.now()
let bytes = 0
for (let i = 0; i < count; i++) bytes += (await generateLabelPdf(label(i), options, assets)).length
const ms = performance.now() - start
console.log(`${count} labels in ${ms.toFixed(0)} ms (${(ms / count).toFixed(1)} ms each, ${(bytes / count / 1024).toFixed(0)} KiB each)`)
