// GridRowRequest: what a grid in virtual-row mode asks its owner to fill (message 2023): the
// data rows now in view, in the sort key and order the grid shows. Read during the send only.
#pragma once

struct GridRowRequest {
  int firstRow = 0;  // 1-based data row of the owner
  int rowCount = 0;
  int sortKey = 0;  // header data of the sort column; -1 none
  int sortOrder = 1;  // 1 ascending, 2 descending
};
