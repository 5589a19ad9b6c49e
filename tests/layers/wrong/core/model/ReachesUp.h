// A model header that reaches up into the link: the layer check must refuse this tree.
#pragma once

#include "link/LinkManager.h"
