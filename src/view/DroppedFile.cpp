/*
 * Sorts a path by the extension of its name and hands it to the command for that kind of file.
 * Open asks KindOf and passes the path on; its true means that a kind was recognised, not that
 * anything was loaded, because failures are reported further down. Only the .mm4 landmark file is
 * read here, into a table of its own, before its entries go one by one into the document's.
 */
#include "view/DroppedFile.h"

#include <memory>

#include "base/Text.h"
#include "data/LandmarkExchange.h"
#include "data/LandmarkFile.h"
#include "maps/GeoMapReader.h"
#include "maps/PictureReader.h"
#include "view/CMyKurevoView.h"
#include "view/DocumentCommands.h"
#include "view/MapCommands.h"

DroppedFile::DroppedFile(CMyKurevoView& view, DocumentCommands& documents, Ui& ui)
    : view_(view), documents_(documents), ui_(ui) {}

DroppedFile::Kind DroppedFile::KindOf(std::string_view name) {
  if (HasExtension(name, ".mmm")) return Kind::Track;
  // The double extension is matched as a whole: "a.gpx.gz" is Gpx, while "a.gz" goes on to the
  // later tests.
  if (HasExtension(name, ".gpx") || HasExtension(name, ".gpx.gz")) return Kind::Gpx;
  if (HasExtension(name, ".mm5")) return Kind::LandmarkExchange;
  if (HasExtension(name, ".mm4")) return Kind::LandmarkFile;
  if (IsMapPicture(name) || GeoMapReader::IsGeoMapName(name)) return Kind::Map;
  return Kind::None;
}

bool DroppedFile::Open(const std::string& path) {
  switch (KindOf(path)) {
    case Kind::Track:
      documents_.OpenAfterQuestion(path);
      return true;
    case Kind::Gpx:
      documents_.ImportGpxTrackFrom(path);
      return true;
    case Kind::LandmarkExchange:
      view_.document().ImportLandmarks(path);
      return true;
    case Kind::LandmarkFile:
      ImportLandmarkFile(path);
      return true;
    case Kind::Map:
      view_.mapCommands().LoadMap(Utf16FromUtf8(path));
      return true;
    case Kind::None:
      break;
  }
  return false;
}

// A landmark file (another table's Kurevo_LM.mm4) is binary, not an exchange file: its
// landmarks are read as the table's own file is and added one by one as an import adds them.
void DroppedFile::ImportLandmarkFile(const std::string& path) {
  int32_t count = 0;
  auto slots = std::make_unique<LandmarkSlots>();
  std::string error;
  // Any result but Read ends here, before the document is touched.
  if (ReadLandmarkFileAt(path, count, *slots, &error) != LandmarkReadResult::Read) {
    ui_.MessageBox(u"ファイル " + Utf16FromUtf8(path) + u" を読み込めません。" +
                       (error.empty() ? std::u16string() : u"\n" + Utf16FromUtf8(error)),
                   kMessageCaption, MessageButtons::Ok, MessageIcon::Warning);
    return;
  }
  CMyKurevoDoc& document = view_.document();
  ImportResult result;
  result.end = ImportEnd::Finished;
  result.announced = count;
  // The count comes from the file, so the slot number bounds the loop as well.
  for (int32_t i = 0; i < count && i < kLandmarkSlots; ++i) {
    ++result.records;
    if (!AddImportedLandmark((*slots)[static_cast<size_t>(i)], document.landmarkCount,
                             document.landmarks, ui_, result)) {
      break;
    }
  }
  // An import that ended in any other way gets no message with the total here.
  if (result.end == ImportEnd::Finished) {
    ui_.MessageBox(AddedMessage(result.added), kMessageCaption, MessageButtons::Ok,
                   MessageIcon::Information);
  }
  // Reached after an early stop too, so landmarks added before it are still handed over.
  document.KeepImportedLandmarks(result);
}
