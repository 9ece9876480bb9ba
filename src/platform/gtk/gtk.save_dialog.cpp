// The save chooser on GTK: GtkFileChooserNative in save mode, run modally in a
// nested main loop, so the window keeps drawing while it is open.
#include <gtk/gtk.h>

#include "src/platform/desktop/save_dialog.hpp"

namespace ve::platform {

std::optional<std::filesystem::path> choose_pdf_save_path(const std::filesystem::path& folder,
                                                          const std::string& name) {
  if (!gdk_display_get_default()) return std::nullopt;
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new("Save Label as PDF", nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
  gtk_file_chooser_set_current_folder(files, folder.c_str());
  gtk_file_chooser_set_current_name(files, name.c_str());
  GtkFileFilter* pdf = gtk_file_filter_new();
  gtk_file_filter_set_name(pdf, "PDF documents");
  gtk_file_filter_add_mime_type(pdf, "application/pdf");
  gtk_file_filter_add_pattern(pdf, "*.pdf");
  gtk_file_chooser_add_filter(files, pdf);  // the chooser takes the filter over

  std::optional<std::filesystem::path> chosen;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    if (char* path = gtk_file_chooser_get_filename(files)) {
      chosen = std::filesystem::path(path);
      g_free(path);
    }
  }
  g_object_unref(chooser);
  return chosen;
}

}  // namespace ve::platform
