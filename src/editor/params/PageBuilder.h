// Builds a page's parameter area from its table: framed sections in columns, each a grid of
// the table's controls, captions bound to the language tables.
#pragma once

#include "editor/params/ControlTable.h"

class QButtonGroup;
class QWidget;

namespace kv90 {

class Texts;

class PageBuilder {
  public:
    explicit PageBuilder(Texts& texts) : texts_(texts) {}

    // Lays the sections and controls of `table` into `area`, which must have no layout yet.
    void Build(const PageTable& table, QWidget* area);
    // One control as the row describes it.
    QWidget* Create(const ControlRow& row, QWidget* area);
    // The radio group `id` of an area (made on first use).
    static QButtonGroup* RadioGroup(QWidget* area, int id);

  private:
    Texts& texts_;
};

} // namespace kv90
