#include "convert.h"

#include <filesystem>
#include <memory>
#include <ostream>

#include "text.h"
#include "vexal/vexal.h"

namespace vexal::cmd {

int run_convert(const std::string& given, const std::string& out, std::ostream& log, std::ostream& err) {
  try {
    // A TOLM recording may be named by its directory.
    std::filesystem::path dir = given;
    if (dir.filename().empty()) dir = dir.parent_path();
    const std::string in =
        std::filesystem::is_directory(dir) ? (dir / (dir.filename().string() + ".tolm")).string() : given;
    if (std::filesystem::exists(out)) throw std::runtime_error(out + " exists already");
    if (!std::filesystem::is_regular_file(in)) throw std::runtime_error("cannot open " + in);
    std::unique_ptr<TDataF> src(TDataFCreate(utf16(in), 0x20));
    const bool duva = out.find(".usm") != std::string::npos || out.find(".USM") != std::string::npos;
    std::unique_ptr<TDataF> dst(
        TDataFCreateNew(utf16(out), src->ProdName, src->TestName, duva ? ftUsm : ftTolm, 0, 0, 0.0f));
    for (int32_t i = 0; i < src->Nchan; ++i) {
      const TPassp ps = src->Passp[size_t(i)];
      float* y = nullptr;
      double* x = nullptr;
      const int32_t n = TDataFGet2ForeignSnglBuff(src.get(), i, y, x, nullptr);
      std::unique_ptr<float[]> ry(y);
      std::unique_ptr<double[]> rx(x);
      const bool with_x = x && !duva;
      const float freq = ps.Freq > 0 ? ps.Freq : 1.0f;
      TDataFAddBuffer1(dst.get(), n, u"single", with_x ? u"double" : u"uniform", y, x,
                       utf16(from_cp1251(ps.ParName)), utf16(from_cp1251(ps.CharName)),
                       utf16(from_cp1251(ps.YUnits)), utf16(from_cp1251(ps.XUnits)),
                       utf16(from_cp1251(ps.UTSparam)), freq, ps.CharTp, 0.0f, 1.0f, nullptr);
    }
    log << "converted " << src->Nchan << " channel(s): " << in << " -> " << utf8(dst->DaName) << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::string m = e.what();
    for (char& c : m)
      if (c == '\n') c = ' ';
    err << "vexal: convert: " << m << "\n";
    return 1;
  }
}

}  // namespace vexal::cmd
