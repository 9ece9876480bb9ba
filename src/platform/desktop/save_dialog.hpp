// The desktop's "save as" chooser, where the user says where a file goes.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace ve::platform {

// GTK's native chooser (the desktop portal's where one runs) for one PDF file,
// opening in `folder` with `name` proposed; it asks before replacing a file. Returns
// when it closes: the chosen path, or nothing for a cancel, a dialog that cannot be
// shown, or a place without a local path. Call on the UI thread; its loop keeps
// running meanwhile.
std::optional<std::filesystem::path> choose_pdf_save_path(const std::filesystem::path& folder, const std::string& name);

}  // namespace ve::platform
