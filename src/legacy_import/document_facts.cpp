/*
 * Gathers the facts about a stored line in two ways. scan_document walks the whole text by itself
 * and sends each top-level member to the reader of its kind. RecordLineFacts picks up what it can
 * while a record reader passes it unknown members, and falls back on scan_document once it has met
 * one it does not evaluate. A value of an unexpected kind is read over as no fact, while broken
 * JSON ends the walk.
 */
#include "src/legacy_import/document_facts.hpp"

#include "src/json/strict_reader.hpp"
#include "src/legacy/pioneer_order_record.hpp"

namespace ve::legacy_import {
namespace {

// A string value, or nothing for any other value, which is read over.
json::Read<std::optional<std::string>> text_member(json::Reader& reader) {
  if (reader.peek_token() != '"') {
    if (auto skipped = reader.skip_value(); !skipped) return std::unexpected(skipped.error());
    return std::nullopt;
  }
  auto text = reader.read_text();
  if (!text) return std::unexpected(text.error());
  return std::move(*text);
}

// Only the literal true counts: 1, "true" and null are skipped and give false.
json::Read<bool> true_member(json::Reader& reader) {
  const auto c = reader.peek_token();
  if (c == 't' || c == 'f') return reader.read_flag();
  if (auto skipped = reader.skip_value(); !skipped) return std::unexpected(skipped.error());
  return false;
}

// The time of a date wrapper; any other value is read over without a time.
json::Read<std::optional<std::int64_t>> date_member(json::Reader& reader) {
  // Tried on a copy, because a failed read may stop inside the value. {"$$date":"x"} is no date
  // but is valid JSON, so the untouched reader then skips it from its start.
  json::Reader attempt = reader;
  if (auto date = legacy::read_legacy_date_object(attempt); date) {
    reader = std::move(attempt);
    return date->date;
  }
  if (auto skipped = reader.skip_value(); !skipped) return std::unexpected(skipped.error());
  return std::nullopt;
}

enum class Member { other, id, deleted, status, completed_at };

Member member_of(std::string_view key) {
  if (key == "_id") return Member::id;
  if (key == "$$deleted") return Member::deleted;
  if (key == "status") return Member::status;
  if (key == "completedAt") return Member::completed_at;
  return Member::other;
}

json::Read<> scan_member(json::Reader& reader, Member member, DocumentFacts& facts) {
  switch (member) {
    case Member::id: {
      auto id = text_member(reader);
      if (!id) return std::unexpected(id.error());
      // Assigned even when there is no text, so a later "_id":5 clears an earlier "_id":"a" and
      // the last one counts.
      facts.id = std::move(*id);
      return {};
    }
    case Member::deleted: {
      auto deleted = true_member(reader);
      if (!deleted) return std::unexpected(deleted.error());
      facts.deleted = *deleted;
      return {};
    }
    case Member::status: {
      auto status = text_member(reader);
      if (!status) return std::unexpected(status.error());
      facts.status = std::move(*status);
      return {};
    }
    case Member::completed_at: {
      auto completed = date_member(reader);
      if (!completed) return std::unexpected(completed.error());
      facts.completed_at = *completed;
      return {};
    }
    case Member::other:
      break;
  }
  return reader.skip_value();
}

json::Read<> scan_members(json::Reader& reader, DocumentFacts& facts) {
  for (bool first = true;; first = false) {
    const auto more = reader.next_member(first);
    if (!more) return std::unexpected(more.error());
    if (!*more) return {};
    const auto key = reader.read_key();
    if (!key) return std::unexpected(key.error());
    // The key is reduced to a Member now, since its view may end once the value's text is read.
    const Member member = member_of(*key);
    if (auto colon = reader.read_colon(); !colon) return colon;
    if (auto value = scan_member(reader, member, facts); !value) return value;
  }
}

}  // namespace

json::Read<> RecordLineFacts::operator()(json::Reader& reader, std::string_view key) {
  switch (member_of(key)) {
    case Member::other:
      return reader.skip_value();
    case Member::deleted: {
      auto deleted = true_member(reader);
      if (!deleted) return std::unexpected(deleted.error());
      deleted_ = *deleted;
      return {};
    }
    // Members the facts need but this walk does not evaluate. The flag is never reset, so each
    // line needs its own object.
    default:
      by_scan_ = true;
      return reader.skip_value();
  }
}

std::optional<DocumentFacts> RecordLineFacts::facts(std::string_view text, std::string document_id) const {
  if (by_scan_) return scan_document(text);
  // scan_document gives an array no facts either, so an id that the record took from an array is
  // dropped.
  if (!text.starts_with('{')) return DocumentFacts{};  // a record in its array form
  return DocumentFacts{.id = std::move(document_id), .deleted = deleted_};
}

std::optional<DocumentFacts> scan_document(std::string_view text) {
  json::Reader reader(text);
  DocumentFacts facts;
  if (reader.peek_token() == '{') {
    reader.bump();
    if (!scan_members(reader, facts) || !reader.close_object()) return std::nullopt;
  } else if (!reader.skip_value()) {
    return std::nullopt;
  }
  // Text after the value, as in {} {}, voids the facts already gathered.
  if (!reader.finish()) return std::nullopt;
  return facts;
}

}  // namespace ve::legacy_import
