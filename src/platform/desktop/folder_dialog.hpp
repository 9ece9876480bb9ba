// The desktop's folder chooser, as the folder-picker command asks for it.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace ve::platform {

// GTK's native chooser (the desktop portal's where one runs) with the desktop's
// defaults: no title, starting folder, filter or owner window. Returns when it
// closes: the chosen folder's full path as text (bytes that are not UTF-8 become
// U+FFFD, so such a text may not name the folder), or nothing for a cancel, a
// dialog that cannot be shown, or a choice without a local path. Call on the UI
// thread; its loop keeps running meanwhile.
std::optional<std::string> choose_folder();

// A file-system path as text, the way choose_folder gives it.
std::string path_text(std::string_view path_bytes);

}  // namespace ve::platform
