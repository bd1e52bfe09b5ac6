// The ini-file service: sections and keys read and written as Windows does.
#include "formats/ini_file.h"

#include <algorithm>

#include "formats/ini_parts.h"
#include "formats/number_text.h"
#include "formats/text.h"
#include "platform/fs.h"
#include "vexal/errors.h"

namespace vexal::formats {
namespace {

using ini::one_line;
using ini::trim;

// Maps one code unit to one, so a folded name keeps its length. The ranges need different offsets:
// 0x0410 goes to 0x0430 by adding 32, but 0x0401 goes to 0x0451 by adding 80.
char16_t fold(char16_t c) {
  if (c >= u'A' && c <= u'Z') return char16_t(c + 32);
  if (c < 0x80) return c;
  if (c >= 0x0410 && c <= 0x042F) return char16_t(c + 32);  // А..Я
  if (c >= 0x0400 && c <= 0x040F) return char16_t(c + 80);  // Ѐ..Џ
  if (c == 0x0490) return 0x0491;                           // Ґ
  // 0x00D7 is the multiplication sign, which lies among the capitals but has no lower case.
  if (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) return char16_t(c + 32);
  return c;
}

}  // namespace

// Index keys in both stores are made with this, so each lookup must fold its name the same way
// before searching.
std::u16string fold_case(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) c = fold(c);
  return out;
}

// ---- typed values, shared by both stores

int32_t IniStore::read_integer(std::u16string_view s, std::u16string_view k, int32_t def) {
  // read_string is virtual, so this one conversion serves every store. Text that does not convert
  // gives the default, as a missing key does.
  auto v = text_to_int(read_string(s, k, u""));
  return v ? *v : def;
}
void IniStore::write_integer(std::u16string_view s, std::u16string_view k, int32_t v) {
  write_string(s, k, int_to_text(v));
}
double IniStore::read_float(std::u16string_view s, std::u16string_view k, double def) {
  std::u16string t = read_string(s, k, u"");
  // A missing key and an empty value look alike here, and both give the default.
  if (t.empty()) return def;
  auto v = text_to_float(t);
  return v ? *v : def;
}
void IniStore::write_float(std::u16string_view s, std::u16string_view k, double v) {
  write_string(s, k, float_to_text(v));
}
bool IniStore::read_bool(std::u16string_view s, std::u16string_view k, bool def) {
  // The default travels through the integer reader as 1 or 0, so a stored 5 or -1 reads as true.
  return read_integer(s, k, def ? 1 : 0) != 0;
}
void IniStore::write_bool(std::u16string_view s, std::u16string_view k, bool v) {
  write_string(s, k, v ? u"1" : u"0");
}

// ---- the in-memory document

IniDocument::IniDocument(std::u16string file_name) : IniStore(std::move(file_name)) {
  // When nothing could be read the document simply starts empty.
  if (auto bytes = platform::read_file(file_name_))
    load_text(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

IniDocument::IniDocument(std::u16string file_name, std::string_view text) : IniStore(std::move(file_name)) {
  load_text(text);
}

// The two are cleared together because index_ holds positions in sections_.
void IniDocument::clear() {
  sections_.clear();
  index_.clear();
}

void IniDocument::load_text(std::string_view bytes) {
  clear();
  // Owns the characters for the whole loop: line, name, key and value are only views into it, so
  // what is stored must be copied.
  std::u16string all = from_cp1251(bytes);
  std::u16string_view rest(all);
  Section* cur = nullptr;
  while (!rest.empty()) {
    size_t nl = rest.find(u'\n');
    std::u16string_view line = rest.substr(0, nl);
    rest = nl == std::u16string_view::npos ? std::u16string_view() : rest.substr(nl + 1);
    std::u16string_view name, key, value;
    if (ini::section_header(line, name)) {
      // Adding a section can move the others in memory, so the pointer is taken anew at each
      // header. A repeated header leads back to the first section of that name, and its keys are
      // merged there.
      cur = &get_or_add(name);
      continue;
    }
    if (!cur || !ini::key_line(line, key, value)) continue;
    std::u16string folded = fold_case(key);
    if (cur->index.count(folded)) continue;  // the first of repeated keys counts
    // The index entry is made before the append, while size() is still the position the new entry
    // will get.
    cur->index.emplace(std::move(folded), cur->entries.size());
    cur->entries.emplace_back(std::u16string(key), std::u16string(value));
  }
}

// Built from the parsed names and pairs alone, so comments and other dropped lines of a loaded
// text do not come back.
std::string IniDocument::text() const {
  std::u16string out;
  for (const Section& s : sections_) {
    out.append(u"[").append(s.name).append(u"]\r\n");
    for (const auto& [k, v] : s.entries) out.append(k).append(u"=").append(v).append(u"\r\n");
    out.append(u"\r\n");
  }
  return to_cp1251(out);
}

// The pointer holds only until a section is added or removed.
IniDocument::Section* IniDocument::find(std::u16string_view section) {
  auto it = index_.find(fold_case(section));
  return it == index_.end() ? nullptr : &sections_[it->second];
}

IniDocument::Section& IniDocument::get_or_add(std::u16string_view section) {
  std::u16string folded = fold_case(section);
  auto it = index_.find(folded);
  if (it != index_.end()) return sections_[it->second];
  // Entered before push_back, while size() is the new section's position; the reverse order would
  // point one too far.
  index_.emplace(std::move(folded), sections_.size());
  sections_.push_back(Section{std::u16string(section), {}, {}});
  return sections_.back();
}

// Rebuilds every position from the vector. get_or_add keeps names unique, so no emplace is
// refused.
void IniDocument::reindex() {
  index_.clear();
  for (size_t i = 0; i < sections_.size(); ++i) index_.emplace(fold_case(sections_[i].name), i);
}

std::u16string IniDocument::read_string(std::u16string_view section, std::u16string_view key,
                                        std::u16string_view def) {
  if (Section* s = find(section)) {
    auto it = s->index.find(fold_case(key));
    // Returns a copy, which stays valid after later writes.
    if (it != s->index.end()) return s->entries[it->second].second;
  }
  return std::u16string(def);
}

void IniDocument::write_string(std::u16string_view section, std::u16string_view key,
                               std::u16string_view value) {
  // Creates the section when it is absent. Line breaks are taken out of the name before it is
  // stored, since text() writes it on a header line.
  Section& s = get_or_add(one_line(section));
  std::u16string k = one_line(key);
  std::u16string folded = fold_case(k);
  auto it = s.index.find(folded);
  if (it != s.index.end()) {
    // Only the value changes; the entry keeps its place and the spelling of its key.
    s.entries[it->second].second = one_line(value);
  } else {
    s.index.emplace(std::move(folded), s.entries.size());
    s.entries.emplace_back(std::move(k), one_line(value));
  }
}

std::vector<std::u16string> IniDocument::sections() {
  std::vector<std::u16string> out;
  out.reserve(sections_.size());
  for (const Section& s : sections_) out.push_back(s.name);
  return out;
}

std::vector<std::u16string> IniDocument::keys(std::u16string_view section) {
  std::vector<std::u16string> out;
  if (Section* s = find(section))
    for (const auto& e : s->entries) out.push_back(e.first);
  return out;
}

std::u16string IniDocument::spelling(std::u16string_view section) {
  Section* s = find(section);
  // For an absent section the caller's own spelling comes back, and nothing is added.
  return s ? s->name : std::u16string(section);
}

bool IniDocument::section_exists(std::u16string_view section) { return find(section) != nullptr; }

bool IniDocument::value_exists(std::u16string_view section, std::u16string_view key) {
  Section* s = find(section);
  return s && s->index.count(fold_case(key));
}

void IniDocument::erase_section(std::u16string_view section) {
  auto it = index_.find(fold_case(section));
  if (it == index_.end()) return;
  sections_.erase(sections_.begin() + ptrdiff_t(it->second));
  // Later sections have moved down: erasing B from A, B, C takes C from position 2 to 1, so the
  // old index would be wrong.
  reindex();
}

void IniDocument::delete_key(std::u16string_view section, std::u16string_view key) {
  Section* s = find(section);
  if (!s) return;
  auto it = s->index.find(fold_case(key));
  if (it == s->index.end()) return;
  s->entries.erase(s->entries.begin() + ptrdiff_t(it->second));
  // Entries after the erased one have moved down by one, so their positions are counted again.
  s->index.clear();
  for (size_t i = 0; i < s->entries.size(); ++i) s->index.emplace(fold_case(s->entries[i].first), i);
}

void IniDocument::update() {
  // The whole text is made before the file is touched, and t must outlive the span that views its
  // bytes.
  std::string t = text();
  platform::write_file_or_raise(
      file_name_, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(t.data()), t.size()));
}

// ---- the file that is read and written on every call

IniFile::IniFile(std::u16string file_name) : IniStore(std::move(file_name)) {}

// Parses the file afresh on each call and keeps nothing between calls. IniLines is used rather
// than IniDocument so that a write preserves comments and other lines.
IniLines IniFile::load() const { return IniLines(file_name_); }

std::u16string IniFile::read_string(std::u16string_view section, std::u16string_view key,
                                    std::u16string_view def) {
  // The loaded object lasts only for this expression; the returned string does not depend on it.
  return load().read_string(section, key, def);
}
void IniFile::write_string(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  // One object is loaded, edited and saved; calling load() again for update() would write the text
  // without the edit.
  IniLines d = load();
  d.write_string(section, key, value);
  d.update();
}
std::vector<std::u16string> IniFile::sections() { return load().sections(); }
std::vector<std::u16string> IniFile::keys(std::u16string_view section) { return load().keys(section); }
bool IniFile::section_exists(std::u16string_view section) { return load().section_exists(section); }
bool IniFile::value_exists(std::u16string_view section, std::u16string_view key) {
  return load().value_exists(section, key);
}
void IniFile::erase_section(std::u16string_view section) {
  IniLines d = load();
  // An absent section ends the call before update(), so the file is neither rewritten nor created.
  if (!d.section_exists(section)) return;
  d.erase_section(section);
  d.update();
}
void IniFile::delete_key(std::u16string_view section, std::u16string_view key) {
  IniLines d = load();
  // As in erase_section, a key that is not there causes no write.
  if (!d.value_exists(section, key)) return;
  d.delete_key(section, key);
  d.update();
}

}  // namespace vexal::formats
