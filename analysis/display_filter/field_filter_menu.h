// "Apply as Filter" and "Prepare as Filter" for the decode tree's popup menu: a submenu
// of the ways the selected field's test joins the filter in the bar ("Selected",
// "...not Selected", "...and Selected", "...or Selected", "...and not Selected",
// "...or not Selected"). Its items are named <prefix><join>1 ("ApplySelected1",
// "PrepareAndNotSelected1", ...).
#pragma once

#include <QString>
#include <functional>

#include "engine/filter/field_filter_text.h"

class QMenu;

QMenu* AddFieldFilterMenu(QMenu* parent, const QString& caption, const QString& prefix,
                          std::function<void(FilterJoin)> chosen);
