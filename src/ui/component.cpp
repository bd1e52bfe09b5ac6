// Components and their owners: what an owner destroys.
#include "vexal/ui/component.h"

#include <algorithm>

#include "vexal/errors.h"

namespace vexal::ui {

// Ties components to the owner that destroys them, and implements the string list the controls
// use. A component enters its owner's list here and leaves it in its destructor, so an owned
// component may also be deleted on its own. TStrings keeps texts and object pointers in two
// parallel vectors, which each change to the list must keep equally long.
TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
  if (owner_) owner_->owned_.push_back(this);
}

TComponent::~TComponent() {
  // Owned components go newest first; each unlinks itself from this list.
  while (!owned_.empty()) delete owned_.back();
  if (owner_) {
    auto& v = owner_->owned_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
}

void TStrings::check(int32_t i) const {
  if (i < 0 || i >= Count()) throw ListIndexError("List index out of bounds (" + std::to_string(i) + ")");
}

const std::u16string& TStrings::operator[](int32_t i) const {
  check(i);
  return items_[size_t(i)];
}

void TStrings::Set(int32_t i, const std::u16string& s) {
  check(i);
  items_[size_t(i)] = s;
}

void* TStrings::Objects(int32_t i) const {
  check(i);
  return objects_[size_t(i)];
}

int32_t TStrings::Add(const std::u16string& s, void* obj) {
  items_.push_back(s);
  objects_.push_back(obj);
  return Count() - 1;
}

void TStrings::Insert(int32_t i, const std::u16string& s) {
  // Unlike check, this admits i == Count(), which appends.
  if (i < 0 || i > Count()) throw ListIndexError("List index out of bounds (" + std::to_string(i) + ")");
  items_.insert(items_.begin() + i, s);
  objects_.insert(objects_.begin() + i, nullptr);
}

void TStrings::Delete(int32_t i) {
  check(i);
  items_.erase(items_.begin() + i);
  objects_.erase(objects_.begin() + i);
}

// Only the pointers are dropped; the objects themselves are not deleted.
void TStrings::Clear() {
  items_.clear();
  objects_.clear();
}

int32_t TStrings::IndexOf(const std::u16string& s) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (items_[size_t(i)] == s) return i;
  return -1;
}

void TStrings::Exchange(int32_t a, int32_t b) {
  check(a);
  check(b);
  std::swap(items_[size_t(a)], items_[size_t(b)]);
  std::swap(objects_[size_t(a)], objects_[size_t(b)]);
}

// Every line gets a break, the last one too, and SetText adds no empty line after a final break,
// so the texts survive a round trip.
std::u16string TStrings::Text() const {
  std::u16string out;
  for (const auto& s : items_) out += s + u"\r\n";
  return out;
}

void TStrings::SetText(const std::u16string& text) {
  Clear();
  std::u16string line;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      Add(line);
      line.clear();
      // CR LF is one break: "a\r\nb" gives two lines, while "a\n\nb" gives three, the middle one
      // empty.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) Add(line);
}

}  // namespace vexal::ui
