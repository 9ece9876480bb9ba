// The folder chooser on GTK: GtkFileChooserNative in folder mode, run modally in
// a nested main loop, so the window keeps drawing while it is open.
#include <gtk/gtk.h>

#include "src/platform/desktop/folder_dialog.hpp"
#include "src/platform/text_encoding.hpp"

namespace ve::platform {

std::optional<std::string> choose_folder() {
  // Without a display there is no dialog to show.
  if (!gdk_display_get_default()) return std::nullopt;
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
  std::optional<std::string> chosen;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    GFile* folder = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(chooser));
    // A location without a local path (a network share the portal offers) gives none.
    if (char* path = folder ? g_file_get_path(folder) : nullptr) {
      chosen = path_text(path);
      g_free(path);
    }
    if (folder) g_object_unref(folder);
  }
  g_object_unref(chooser);
  return chosen;
}

std::string path_text(std::string_view path_bytes) { return utf8_lossy(path_bytes); }

}  // namespace ve::platform
