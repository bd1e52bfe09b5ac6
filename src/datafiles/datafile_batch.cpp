// Batches of channels added to a data file with one save.
#include <memory>

#include "datafiles/batch_state.h"
#include "datafiles/recording_check.h"
#include "formats/ini_file.h"
#include "formats/text.h"
#include "platform/file_stream.h"
#include "platform/fs.h"
#include "platform/unsynced_files.h"
#include "vexal/errors.h"

namespace vexal {

DataFBatch::State::State(TDataF* f) : file(f) {
  if (f->FormType == ftUsm) {
    datafiles::duva_check(f->UsFile);
    // A file the batch could not replace is refused before anything is added.
    platform::FileStream& s = *f->UsFile->Stream;
    s.set_size(s.size());
  } else {
    by_name.reserve(f->Passp.size());
    for (size_t i = 0; i < f->Passp.size(); ++i)
      by_name.emplace(formats::fold_case(formats::from_cp1251(f->Passp[i].ParName)), i);
  }
  saved();
}

void DataFBatch::State::saved() {
  saved_nchan = file->Nchan;
  written.clear();
  added.clear();
  data.clear();
  if (file->FormType == ftTolm) saved_doc = std::make_unique<formats::IniDocument>(*file->MeFile->Ini);
}

void DataFBatch::State::save() {
  if (file->FormType == ftUsm)
    datafiles::duva_append(file->UsFile, added, data);
  else {
    // The values first, the descriptor that names them last.
    platform::sync_files(written);
    file->MeFile->Ini->update();
  }
  saved();
}

void DataFBatch::State::discard() {
  if (file->FormType == ftTolm) {
    TTOLMFile& m = *file->MeFile;
    *m.Ini = *saved_doc;
    for (const std::u16string& p : written) platform::delete_file(p);
    if (m.SectNames.size() > size_t(saved_nchan)) m.SectNames.resize(size_t(saved_nchan));
  }
  datafiles::cut_tables(file, size_t(saved_nchan));
  file->Nchan = saved_nchan;
  saved();
}

DataFBatch::DataFBatch(TDataF* file) {
  if (!file) throw Error("No data file for the batch");
  if (file->Batch) throw Error("The data file already has an open batch");
  auto s = std::make_unique<State>(file);
  file->Batch = s.get();
  state_ = s.release();
}

DataFBatch::~DataFBatch() {
  if (!state_) return;
  try {
    if (state_->file) {
      state_->discard();
      state_->file->Batch = nullptr;
    }
  } catch (const Error&) {
  }
  delete state_;
}

void DataFBatch::Commit() {
  if (!state_ || !state_->file) throw Error("The batch is closed");
  state_->save();
  state_->file->Batch = nullptr;
  state_->file = nullptr;
}

}  // namespace vexal
