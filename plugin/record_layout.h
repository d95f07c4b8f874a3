// Where the host finds what it reads and writes itself inside the library's records, and how
// large the records are. The declaration records carry these words; the engine that a plug-in is
// built with defines the one layout (its record types decide the offsets).
#pragma once

#include "hostapi/host_interface.h"

namespace blitfield::records {

struct RecordLayout {
  RecordWord spriteSize;  // bytes of the Sprite record
  RecordWord spriteX;     // offsets of the plain Sprite properties
  RecordWord spriteY;
  RecordWord spritePriority;
  RecordWord spriteGroup;
  RecordWord spritePicture;
  RecordWord fieldSize;  // bytes of the Blitfield record
  RecordWord fieldBackdrop;
  RecordWord fieldClickToStop;
  RecordWord fieldFrameSpeed;
  RecordWord fieldDepth;
  RecordWord fieldScrollX;
  RecordWord fieldScrollY;
};

// Constant-initialised by the engine, so the records may read it while they are initialised.
extern const RecordLayout kRecordLayout;

}  // namespace blitfield::records
