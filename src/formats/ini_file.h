// Ini documents: sections of "key=value" lines, stored on disk as code page 1251 text.
//
// Two implementations share one interface:
//  - IniDocument holds the whole file in memory. Creating one loads the file (a missing or
//    unreadable file gives an empty document); writes change the memory only, and update()
//    writes the whole document back.
//  - IniFile reads the file for every read and writes it for every write, so the disk always
//    holds the latest values; update() has nothing left to do.
//
// Section and key names are compared without regard to case (Latin and Cyrillic letters).
// Sections keep the order in which they were first read or written, keys within a section
// the order in which they were first written; rewriting a key changes it in place. On
// reading, lines are trimmed, empty lines and lines starting with ';' are skipped, lines
// before the first section or without '=' are dropped, and key and value are trimmed; a
// value is everything after the first '='. Saving writes "[section]", its "key=value" lines
// and an empty line per section, each line ended by CR LF. Texts pass through code page 1251:
// characters outside it are stored as '?'. Line breaks in written values become blanks, so
// a value can never add lines of its own.
//
// Failures: update() (and every write of IniFile) raises vexal::FileOpenError naming the
// file when it cannot be created, vexal::InOutError when its bytes do not fit; the file then
// keeps its old content. Readers never fail: a missing key, or one whose text does
// not convert, gives the default.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vexal::formats {

class IniStore {
 public:
  virtual ~IniStore() = default;

  const std::u16string& file_name() const { return file_name_; }

  virtual std::u16string read_string(std::u16string_view section, std::u16string_view key,
                                     std::u16string_view def) = 0;
  virtual void write_string(std::u16string_view section, std::u16string_view key,
                            std::u16string_view value) = 0;
  // Section names in document order; key names of one section in its order.
  virtual std::vector<std::u16string> sections() = 0;
  virtual std::vector<std::u16string> keys(std::u16string_view section) = 0;
  virtual bool section_exists(std::u16string_view section) = 0;
  virtual bool value_exists(std::u16string_view section, std::u16string_view key) = 0;
  // Removes a section with all its keys, or one key; absent names are no error.
  virtual void erase_section(std::u16string_view section) = 0;
  virtual void delete_key(std::u16string_view section, std::u16string_view key) = 0;
  // Writes what is held in memory to the file.
  virtual void update() = 0;

  // Decimal integers (also "$" or "0x" hexadecimal on reading).
  int32_t read_integer(std::u16string_view section, std::u16string_view key, int32_t def);
  void write_integer(std::u16string_view section, std::u16string_view key, int32_t v);
  // Reals in general notation, 15 significant digits, the process decimal separator; a
  // reader accepts only that separator.
  double read_float(std::u16string_view section, std::u16string_view key, double def);
  void write_float(std::u16string_view section, std::u16string_view key, double v);
  // Booleans as 1 and 0; any non-zero integer reads as true.
  bool read_bool(std::u16string_view section, std::u16string_view key, bool def);
  void write_bool(std::u16string_view section, std::u16string_view key, bool v);

 protected:
  explicit IniStore(std::u16string file_name) : file_name_(std::move(file_name)) {}
  std::u16string file_name_;
};

class IniDocument : public IniStore {
 public:
  // Loads the file (nothing when it is missing).
  explicit IniDocument(std::u16string file_name);
  // A document that starts from the given code page 1251 text instead of its file.
  IniDocument(std::u16string file_name, std::string_view text);

  std::u16string read_string(std::u16string_view section, std::u16string_view key,
                             std::u16string_view def) override;
  void write_string(std::u16string_view section, std::u16string_view key, std::u16string_view value) override;
  std::vector<std::u16string> sections() override;
  std::vector<std::u16string> keys(std::u16string_view section) override;
  bool section_exists(std::u16string_view section) override;
  bool value_exists(std::u16string_view section, std::u16string_view key) override;
  void erase_section(std::u16string_view section) override;
  void delete_key(std::u16string_view section, std::u16string_view key) override;
  void update() override;

  // The section's name as the document spells it; the name itself when there is none.
  std::u16string spelling(std::u16string_view section);

  // Replaces the content by the given code page 1251 text; the document as that text.
  void load_text(std::string_view text);
  std::string text() const;
  void clear();

 private:
  struct Section {
    std::u16string name;
    std::vector<std::pair<std::u16string, std::u16string>> entries;
    std::unordered_map<std::u16string, size_t> index;  // folded key -> entry
  };
  Section* find(std::u16string_view section);
  Section& get_or_add(std::u16string_view section);
  void reindex();

  std::vector<Section> sections_;
  std::unordered_map<std::u16string, size_t> index_;  // folded name -> section
};

// An ini file's text edited line by line, as the platform's ini service edits it: a write
// changes or adds one line and a delete removes the lines it names; every other line stays
// as it was (comments, lines before the first section, lines without '=', repeated keys,
// its line breaks). Reads and writes use the first section of a name and the first key of
// a name in it. New keys go after the section's last non-empty line, new sections at the end.
class IniLines : public IniStore {
 public:
  // Loads the file (nothing when it is missing).
  explicit IniLines(std::u16string file_name);

  std::u16string read_string(std::u16string_view section, std::u16string_view key,
                             std::u16string_view def) override;
  void write_string(std::u16string_view section, std::u16string_view key, std::u16string_view value) override;
  std::vector<std::u16string> sections() override;
  std::vector<std::u16string> keys(std::u16string_view section) override;
  bool section_exists(std::u16string_view section) override;
  bool value_exists(std::u16string_view section, std::u16string_view key) override;
  void erase_section(std::u16string_view section) override;
  void delete_key(std::u16string_view section, std::u16string_view key) override;
  void update() override;

  std::string text() const;

 private:
  struct Line {
    std::u16string text;
    std::u16string eol;  // the line's own break; empty on a last line without one
  };
  struct Block {
    std::u16string name;      // as the header spells it; none for the lines before the first
    std::vector<Line> lines;  // the header first, except in the block before the first
    std::vector<std::pair<std::u16string, size_t>> keys;  // folded key -> line, first only
    std::unordered_map<std::u16string, size_t> index;     // folded key -> entry of keys
  };
  Block* find(std::u16string_view section);
  const Line* find_key(std::u16string_view section, std::u16string_view key);
  static void reindex(Block& b);

  std::vector<Block> blocks_;                         // blocks_[0] holds the lines before the first section
  std::unordered_map<std::u16string, size_t> index_;  // folded name -> first block
};

class IniFile : public IniStore {
 public:
  explicit IniFile(std::u16string file_name);

  std::u16string read_string(std::u16string_view section, std::u16string_view key,
                             std::u16string_view def) override;
  void write_string(std::u16string_view section, std::u16string_view key, std::u16string_view value) override;
  std::vector<std::u16string> sections() override;
  std::vector<std::u16string> keys(std::u16string_view section) override;
  bool section_exists(std::u16string_view section) override;
  bool value_exists(std::u16string_view section, std::u16string_view key) override;
  void erase_section(std::u16string_view section) override;
  void delete_key(std::u16string_view section, std::u16string_view key) override;
  void update() override {}

 private:
  IniLines load() const;
};

// The name folded for comparisons without regard to case.
std::u16string fold_case(std::u16string_view s);

}  // namespace vexal::formats
