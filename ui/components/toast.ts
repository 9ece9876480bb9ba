// The page's toasts; they appear in the one toaster of app-provider.
export { toast } from 'vue-sonner'
