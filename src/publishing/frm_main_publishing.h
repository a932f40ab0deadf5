#pragma once

#include "common/window_facet.h"

class Frm_Main;

// The publishing's members of the main window; the publication page comes here.
class Frm_MainPublishing : public common::WindowFacet<Frm_Main, Frm_MainPublishing> {};
