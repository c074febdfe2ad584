// The icons of the resource library as Qt icons whose pictures are decoded when first drawn.
#pragma once

#include <QIcon>
#include <vector>

#include "resource_templates.h"

// An icon with the pictures of an icon resource. It offers their sizes at once and decodes a picture only
// when a pixmap of it is asked for; it draws exactly as an icon made of all the decoded pictures would.
QIcon AfxResourceIcon(const std::vector<ImageResource>& pictures);
