// The journal of a TOLM recording's change: written whole before the first file moves, read
// back by the next open.
#include "datafiles/tolm_change.h"

#include <string>

#include "datafiles/channel_files.h"
#include "formats/text.h"
#include "platform/fs.h"
#include "vexal/errors.h"

namespace vexal::datafiles {
namespace {

// ".NAME.~jr" beside the descriptor.
std::u16string journal_of(std::u16string_view descriptor) {
  return platform::extract_file_path(descriptor) + u"." + platform::extract_file_name(descriptor) + u".~jr";
}

constexpr std::string_view kHead = "vexal change 1\n", kEnd = "end\n";

// Puts every fresh file the journal names in place and removes what it removes; names are
// file names inside the directory, nothing else is taken.
void replay(std::u16string_view dir, std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    if (nl == std::string_view::npos) return;
    std::string_view line = text.substr(at, nl - at);
    at = nl + 1;
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    const std::u16string a = formats::from_utf8(line.substr(0, tab)),
                         b = formats::from_utf8(line.substr(tab + 1));
    const size_t tab2 = b.find(u'\t');
    if (a == u"rename" && tab2 != std::u16string::npos) {
      const std::u16string from = b.substr(0, tab2), to = b.substr(tab2 + 1);
      if (!plain_file_name(from) || !plain_file_name(to)) continue;
      // Already in place where the writer got that far.
      if (platform::file_exists(std::u16string(dir) + from))
        platform::put_kept_in_place(std::u16string(dir) + from, std::u16string(dir) + to);
    } else if (a == u"remove" && plain_file_name(b)) {
      platform::delete_file(std::u16string(dir) + b);
    }
  }
}

}  // namespace

TolmChange::TolmChange(std::u16string descriptor) : descriptor_(std::move(descriptor)) {}

bool TolmChange::replace(const std::u16string& path, std::span<const uint8_t> bytes) {
  auto f = platform::FreshFile::beside(path);
  // The journal names files of the recording's directory only: a link elsewhere is changed
  // the plain way.
  if (!f || f->target() != path) return false;
  f->write(bytes.data(), bytes.size());
  if (!f->sync()) throw InOutError("Cannot write file \"" + formats::to_utf8(path) + "\"");
  fresh_.push_back(std::move(*f));
  return true;
}

void TolmChange::remove(const std::u16string& path) { removed_.push_back(path); }

void TolmChange::commit() {
  // The descriptor comes last: until it is in place, the recording names the old files.
  std::vector<platform::FreshFile*> order;
  for (platform::FreshFile& f : fresh_)
    if (f.target() != descriptor_) order.push_back(&f);
  std::string j(kHead);
  for (const platform::FreshFile* f : order)
    j += "rename\t" + formats::to_utf8(platform::extract_file_name(f->path())) + "\t" +
         formats::to_utf8(platform::extract_file_name(f->target())) + "\n";
  for (const std::u16string& r : removed_)
    j += "remove\t" + formats::to_utf8(platform::extract_file_name(r)) + "\n";
  for (platform::FreshFile& f : fresh_)
    if (f.target() == descriptor_) {
      order.push_back(&f);
      j += "rename\t" + formats::to_utf8(platform::extract_file_name(f.path())) + "\t" +
           formats::to_utf8(platform::extract_file_name(f.target())) + "\n";
    }
  j += kEnd;
  const std::u16string journal = journal_of(descriptor_);
  platform::write_file_or_raise(journal, std::span(reinterpret_cast<const uint8_t*>(j.data()), j.size()));
  bool ok = true;
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i]->target() == descriptor_)
      for (const std::u16string& r : removed_) platform::delete_file(r);
    ok = order[i]->place() && ok;
  }
  fresh_.clear();
  if (!ok) throw InOutError("Cannot write file \"" + formats::to_utf8(descriptor_) + "\"");
  platform::delete_file(journal);
}

void complete_tolm_change(std::u16string_view descriptor) {
  const std::u16string journal = journal_of(descriptor);
  auto j = platform::read_file(journal);
  if (!j) return;
  const std::string_view text(reinterpret_cast<const char*>(j->data()), j->size());
  // A journal is saved whole or not at all; one that is not the library's own is left alone.
  if (!text.starts_with(kHead) || !text.ends_with(kEnd)) return;
  replay(platform::extract_file_path(descriptor), text.substr(kHead.size()));
  platform::delete_file(journal);
}

}  // namespace vexal::datafiles
