#pragma once
// The texts of the review window's capture-data panel for one photo.
#include "tools/review/ReviewFrame.h"

#include <QString>

namespace review {

struct CapturePanelTexts {
    QString fStop;     // Label3  "f/2.8"
    QString iso;       // Label5  "400"
    QString exposure;  // Label7  "1/250 s"
    QString make;      // Label8
    QString model;     // Label9
    QString dateTime;  // Label10 "2024-05-17 14:03:22"
    QString focal;     // Label12 "50 mm"
    QString size;      // Label13 "6000x4000 8 bpp"
    QString latitude;  // Label14, shown only with hasGps
    QString longitude; // Label15
    bool hasGps = false;
    QString fileSize;  // Label16, the size text with its line break
};

// What is not known (no EXIF, a tag the photo lacks, an unreadable file) reads
// "N/A": the panel never keeps another photo's values. The picture's size
// comes from EXIF, else from the picture itself.
CapturePanelTexts capturePanelTexts(const ReviewFrame& frame);

} // namespace review
