#pragma once
// The progress dialog's template and controls; the control ids share the
// number range of the dialog's private commands (10001 to 10011).
#define IDD_PROGRESS 178
#define IDC_PROGRESS_BAR 10005
#define IDC_PROGRESS_STATUS 10008
#define IDC_PROGRESS_TEXT 10009
