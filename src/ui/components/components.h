#pragma once

// The whole widget kit.
#include "ui/components/badge.h"
#include "ui/components/badge_delegate.h"
#include "ui/components/card.h"
#include "ui/components/empty_state.h"
#include "ui/components/kit.h"
#include "ui/components/ring_progress.h"
#include "ui/components/search_field.h"
#include "ui/components/section_heading.h"
#include "ui/components/stat_card.h"
#include "ui/components/table_filler.h"
#include "ui/components/toast.h"
