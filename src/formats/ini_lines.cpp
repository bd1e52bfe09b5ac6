// An ini file's text edited line by line, keeping every line that an edit does not name.
#include <span>

#include "formats/ini_file.h"
#include "formats/ini_parts.h"
#include "formats/text.h"
#include "platform/fs.h"

namespace vexal::formats {

IniLines::IniLines(std::u16string file_name) : IniStore(std::move(file_name)) {
  // Block 0 exists even for an empty file: it takes the lines before the first header and lets
  // blocks_.back() be used at once.
  blocks_.emplace_back();
  std::u16string all;
  if (auto bytes = platform::read_file(file_name_))
    all = from_cp1251(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  std::u16string_view rest(all);
  while (!rest.empty()) {
    size_t nl = rest.find(u'\n');
    Line line;
    if (nl == std::u16string_view::npos) {
      line.text = rest;
      rest = {};
    } else {
      line.text = rest.substr(0, nl);
      line.eol = u"\n";
      rest.remove_prefix(nl + 1);
    }
    // The CR moves into eol, so "a=1\r\n" is held as "a=1" and "\r\n". Edits see bare text, while
    // text() gives back the same break.
    if (!line.text.empty() && line.text.back() == u'\r') {
      line.text.pop_back();
      line.eol.insert(0, u"\r");
    }
    std::u16string_view name;
    if (ini::section_header(line.text, name)) {
      std::u16string folded = fold_case(name);
      // emplace leaves an existing entry alone, so a later section of the same name keeps its
      // lines but is not found by name.
      index_.emplace(std::move(folded), blocks_.size());  // the first of a name counts
      // name views line.text, so it has to be copied before the line is moved below.
      blocks_.push_back(Block{std::u16string(name), {}, {}, {}});
    }
    blocks_.back().lines.push_back(std::move(line));
  }
  // Starts at 1 because keys before the first header belong to no section.
  for (size_t i = 1; i < blocks_.size(); ++i) reindex(blocks_[i]);
}

void IniLines::reindex(Block& b) {
  b.keys.clear();
  b.index.clear();
  for (size_t i = 1; i < b.lines.size(); ++i) {
    std::u16string_view key, value;
    if (!ini::key_line(b.lines[i].text, key, value)) continue;
    std::u16string folded = fold_case(key);
    if (b.index.count(folded)) continue;
    b.index.emplace(folded, b.keys.size());
    b.keys.emplace_back(std::move(folded), i);
  }
}

IniLines::Block* IniLines::find(std::u16string_view section) {
  auto it = index_.find(fold_case(section));
  return it == index_.end() ? nullptr : &blocks_[it->second];
}

const IniLines::Line* IniLines::find_key(std::u16string_view section, std::u16string_view key) {
  Block* b = find(section);
  if (!b) return nullptr;
  auto it = b->index.find(fold_case(key));
  // Two steps: index gives the place in keys, and keys gives the line. keys stays in line order,
  // which the map could not do.
  return it == b->index.end() ? nullptr : &b->lines[b->keys[it->second].second];
}

std::u16string IniLines::read_string(std::u16string_view section, std::u16string_view key,
                                     std::u16string_view def) {
  std::u16string_view k, v;
  // The value is parsed from the line on each read and stored nowhere else, so an edit has only
  // the line to change.
  if (const Line* l = find_key(section, key); l && ini::key_line(l->text, k, v)) return std::u16string(v);
  return std::u16string(def);
}

void IniLines::write_string(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  const std::u16string sec = ini::one_line(section), k = ini::one_line(key), v = ini::one_line(value);
  Block* b = find(sec);
  if (!b) {
    // A new section at the end, set off from the text before it by an empty line.
    Block* last = &blocks_.back();
    if (!last->lines.empty()) {
      // A last line without a break would otherwise run into the new header. Adding y=2 in section
      // B to "[A]\nx=1" gives "[A]\nx=1\r\n\r\n[B]\r\ny=2\r\n".
      if (last->lines.back().eol.empty()) last->lines.back().eol = u"\r\n";
      if (!ini::trim(last->lines.back().text).empty()) last->lines.push_back(Line{u"", u"\r\n"});
    }
    index_.emplace(fold_case(sec), blocks_.size());
    blocks_.push_back(Block{sec, {Line{u"[" + sec + u"]", u"\r\n"}}, {}, {}});
    // Taken after push_back, which may move all blocks; last must not be used from here on.
    b = &blocks_.back();
  }
  auto it = b->index.find(fold_case(k));
  if (it != b->index.end()) {
    // The key keeps its spelling and the line its break.
    Line& l = b->lines[b->keys[it->second].second];
    std::u16string_view old_key, old_value;
    ini::key_line(l.text, old_key, old_value);
    // old_key views l.text, so the new text is built in full before it replaces the old.
    l.text = std::u16string(old_key) + u"=" + v;
    return;
  }
  // Walks back over trailing empty lines so the key joins the others and the gap before the next
  // section stays. It stops at 1, below the header: "[A]", "x=1", "", "" gives 2.
  size_t at = b->lines.size();
  while (at > 1 && ini::trim(b->lines[at - 1].text).empty()) --at;
  if (b->lines[at - 1].eol.empty()) b->lines[at - 1].eol = u"\r\n";
  b->lines.insert(b->lines.begin() + ptrdiff_t(at), Line{k + u"=" + v, u"\r\n"});
  // Only empty lines follow the new one, so no key moved.
  std::u16string folded = fold_case(k);
  // keys.size() is read before the append, so it is the new entry's place.
  b->index.emplace(folded, b->keys.size());
  b->keys.emplace_back(std::move(folded), at);
}

std::vector<std::u16string> IniLines::sections() {
  std::vector<std::u16string> out;
  // A repeated name is listed once, at its first block. at() finds every name, since each header
  // block's name is put into index_.
  for (size_t i = 1; i < blocks_.size(); ++i)
    if (index_.at(fold_case(blocks_[i].name)) == i) out.push_back(blocks_[i].name);
  return out;
}

std::vector<std::u16string> IniLines::keys(std::u16string_view section) {
  std::vector<std::u16string> out;
  if (Block* b = find(section))
    for (const auto& [folded, line] : b->keys) {
      std::u16string_view k, v;
      // keys holds folded names, so the spelling is read again from the line.
      ini::key_line(b->lines[line].text, k, v);
      out.emplace_back(k);
    }
  return out;
}

bool IniLines::section_exists(std::u16string_view section) { return find(section) != nullptr; }

bool IniLines::value_exists(std::u16string_view section, std::u16string_view key) {
  return find_key(section, key) != nullptr;
}

void IniLines::erase_section(std::u16string_view section) {
  auto it = index_.find(fold_case(section));
  if (it == index_.end()) return;
  // Removes only the first block of the name; a later one of the same name then takes its place.
  blocks_.erase(blocks_.begin() + ptrdiff_t(it->second));
  index_.clear();
  // Counts down and overwrites, so the lowest block of a repeated name wins, as in the
  // constructor. Block 0 is left out.
  for (size_t i = blocks_.size(); i-- > 1;) index_[fold_case(blocks_[i].name)] = i;
}

void IniLines::delete_key(std::u16string_view section, std::u16string_view key) {
  Block* b = find(section);
  if (!b) return;
  auto it = b->index.find(fold_case(key));
  if (it == b->index.end()) return;
  b->lines.erase(b->lines.begin() + ptrdiff_t(b->keys[it->second].second));
  // Later lines have moved up, so their numbers are counted again; a repeat of the deleted key now
  // becomes the one that is found.
  reindex(*b);
}

std::string IniLines::text() const {
  std::u16string out;
  // Each line goes out with its own break, so lines that were not edited keep theirs even in a
  // file that mixes them.
  for (const Block& b : blocks_)
    for (const Line& l : b.lines) out.append(l.text).append(l.eol);
  return to_cp1251(out);
}

void IniLines::update() {
  std::string t = text();
  platform::write_file_or_raise(
      file_name_, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(t.data()), t.size()));
}

}  // namespace vexal::formats
