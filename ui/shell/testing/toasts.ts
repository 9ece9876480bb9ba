// The toasts shown since the call, as [kind, text] pairs.
import { toast } from '../../components/toast'

export function recordToasts(): () => Array<[string | undefined, unknown]> {
  const before = toast.getHistory().length
  return () =>
    toast
      .getHistory()
      .slice(before)
      .map((t) => ['type' in t ? t.type : undefined, 'title' in t ? t.title : undefined])
}
