#include "area/edit_watch.h"

#include "area/message.h"

void EditWatch::ReportEdit() {
    ShowMessage("Error", "The area's walls changed while a Searcher searched it: its answer was dropped");
}
