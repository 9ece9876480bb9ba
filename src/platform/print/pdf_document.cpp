#include "src/platform/print/pdf_document.hpp"

// qpdf's C interface: its C++ headers do not compile with clang in C++23.
#include <qpdf/qpdf-c.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace ve::platform {
namespace {

// PWG sizes are given to a hundredth of a millimetre: closer than this is the same paper.
constexpr double kSamePaper = 0.05;

struct Box {
  double left = 0, bottom = 0, right = 0, top = 0;
  PaperSize size() const { return {right - left, top - bottom}; }
};

// One qpdf reader; it keeps the bytes it reads without copying them. A document it had
// to mend (a lost cross-reference table, say) leaves warnings behind that every later
// call reports beside its outcome: only QPDF_ERRORS in an answer is a failure.
class Reader {
 public:
  Reader() : q_(qpdf_init()) {
    qpdf_silence_errors(q_);
    qpdf_set_suppress_warnings(q_, QPDF_TRUE);
    // A lost or wrong cross-reference table is rebuilt from the objects, as readers do.
    qpdf_set_attempt_recovery(q_, QPDF_TRUE);
  }
  ~Reader() { qpdf_cleanup(&q_); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  qpdf_data get() const { return q_; }

  std::string error() const {
    qpdf_error e = qpdf_get_error(q_);
    return e ? qpdf_get_error_full_text(q_, e) : "the document cannot be read";
  }

 private:
  qpdf_data q_;
};

std::expected<int, std::string> open_document(Reader& reader, std::string_view bytes) {
  qpdf_data q = reader.get();
  if (qpdf_read_memory(q, "the document", bytes.data(), bytes.size(), nullptr) & QPDF_ERRORS)
    return std::unexpected(reader.error());
  const int pages = qpdf_get_num_pages(q);
  if (pages < 0) return std::unexpected(reader.error());
  if (pages == 0) return std::unexpected(std::string("the document has no pages"));
  return pages;
}

// The page's visible box: its crop box, else its media box.
qpdf_oh box_of(qpdf_data q, qpdf_oh page) {
  return qpdf_oh_has_key(q, page, "/CropBox") ? qpdf_oh_get_key(q, page, "/CropBox")
                                              : qpdf_oh_get_key(q, page, "/MediaBox");
}

Box corners(qpdf_data q, qpdf_oh box) {
  double v[4] = {};
  for (int i = 0; i < 4; ++i) v[i] = qpdf_oh_get_numeric_value(q, qpdf_oh_get_array_item(q, box, i));
  return {std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
}

bool is_paper(const Box& box, PaperSize paper) {
  const PaperSize size = box.size();
  return std::abs(size.width - paper.width) < kSamePaper && std::abs(size.height - paper.height) < kSamePaper;
}

// PDF numbers have no exponent, hence the fixed notation.
std::string rectangle(PaperSize paper) {
  char text[100];
  std::snprintf(text, sizeof text, "[0 0 %.6f %.6f]", paper.width, paper.height);
  return text;
}

// The sheet's content: the page's form, scaled, its top-left corner on the sheet's.
std::string placement(const Box& shown, PaperSize paper) {
  const double scale = page_scale(shown.size(), paper);
  char text[200];
  std::snprintf(text, sizeof text, "q %.9f 0 0 %.9f %.6f %.6f cm /Page Do Q\n", scale, scale, -scale * shown.left,
                paper.height - scale * shown.top);
  return text;
}

void set_stream_data(qpdf_data q, qpdf_oh stream, const unsigned char* data, std::size_t size) {
  qpdf_oh_replace_stream_data(q, stream, data, size, qpdf_oh_new_null(q), qpdf_oh_new_null(q));
}

// The page's contents as they are, in a form with the page's resources and box.
qpdf_oh form_of(qpdf_data q, qpdf_oh page) {
  qpdf_oh form = qpdf_oh_new_stream(q);
  qpdf_oh dict = qpdf_oh_get_dict(q, form);
  qpdf_oh_replace_key(q, dict, "/Type", qpdf_oh_new_name(q, "/XObject"));
  qpdf_oh_replace_key(q, dict, "/Subtype", qpdf_oh_new_name(q, "/Form"));
  qpdf_oh_replace_key(q, dict, "/BBox", box_of(q, page));
  qpdf_oh_replace_key(q, dict, "/Resources", qpdf_oh_get_key(q, page, "/Resources"));
  if (qpdf_oh_has_key(q, page, "/Group")) qpdf_oh_replace_key(q, dict, "/Group", qpdf_oh_get_key(q, page, "/Group"));
  unsigned char* contents = nullptr;
  std::size_t size = 0;
  if (!(qpdf_oh_get_page_content_data(q, page, &contents, &size) & QPDF_ERRORS)) {
    set_stream_data(q, form, contents, size);
  }
  std::free(contents);
  return form;
}

// Each page replaced by a sheet of paper that draws it.
void put_pages_on_sheets(qpdf_data q, int pages, PaperSize paper) {
  for (int i = 0; i < pages && !qpdf_has_error(q); ++i) {
    const qpdf_oh page = qpdf_get_page_n(q, i);
    const std::string content = placement(corners(q, box_of(q, page)), paper);
    qpdf_oh forms = qpdf_oh_new_dictionary(q);
    qpdf_oh_replace_key(q, forms, "/Page", form_of(q, page));
    qpdf_oh resources = qpdf_oh_new_dictionary(q);
    qpdf_oh_replace_key(q, resources, "/XObject", forms);
    qpdf_oh drawing = qpdf_oh_new_stream(q);
    set_stream_data(q, drawing, reinterpret_cast<const unsigned char*>(content.data()), content.size());
    qpdf_oh sheet = qpdf_make_indirect_object(q, qpdf_oh_parse(q, "<< /Type /Page >>"));
    qpdf_oh_replace_key(q, sheet, "/MediaBox", qpdf_oh_parse(q, rectangle(paper).c_str()));
    qpdf_oh_replace_key(q, sheet, "/Resources", resources);
    qpdf_oh_replace_key(q, sheet, "/Contents", drawing);
    qpdf_add_page_at(q, q, sheet, QPDF_FALSE, page);
    qpdf_remove_page(q, page);
  }
}

}  // namespace

std::expected<void, std::string> check_pdf_document(std::string_view bytes) {
  Reader reader;
  auto pages = open_document(reader, bytes);
  if (!pages) return std::unexpected(pages.error());
  return {};
}

double page_scale(PaperSize page, PaperSize paper) {
  const double across = paper.width / page.width;
  const double down = paper.height / page.height;
  if (std::isnan(across)) return std::isnan(down) ? 0 : down;
  if (std::isnan(down)) return across;
  return std::min(across, down);
}

std::expected<std::string, std::string> place_on_paper(std::string_view bytes, PaperSize paper) {
  Reader reader;
  auto pages = open_document(reader, bytes);
  if (!pages) return std::unexpected(pages.error());
  qpdf_data q = reader.get();
  qpdf_push_inherited_attributes_to_page(q);
  bool all_paper = true;
  for (int i = 0; i < *pages; ++i)
    all_paper = all_paper && is_paper(corners(q, box_of(q, qpdf_get_page_n(q, i))), paper);
  if (qpdf_has_error(q)) return std::unexpected("the pages cannot be read: " + reader.error());
  if (all_paper) return std::string(bytes);

  put_pages_on_sheets(q, *pages, paper);
  if (!qpdf_has_error(q) && !(qpdf_init_write_memory(q) & QPDF_ERRORS) && !(qpdf_write(q) & QPDF_ERRORS))
    return std::string(reinterpret_cast<const char*>(qpdf_get_buffer(q)), qpdf_get_buffer_length(q));
  return std::unexpected("the pages cannot be put on the paper: " + reader.error());
}

}  // namespace ve::platform
