// CSkinMenu: the pop-up menu of the order panel, the mini window and the close-position
// dialog: a plain menu whose image list and font live and die with it.
#pragma once

#include "platform/win/MenuModel.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/ImageList.h"

class CSkinMenu : public CMenu {
 public:
  ~CSkinMenu() override {
    m_imageList.DeleteImageList();
    m_font.DeleteObject();
  }

  CImageList m_imageList;
  CFont m_font;
};
