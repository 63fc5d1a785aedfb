/*
 * Builds four result dialogs: a list of the files found, a tree of the planned sorted output with
 * Speichern and Abbrechen buttons, a tree of CDs and their directories, and a list of files that
 * could not be written with a reason for each. Callers hand data in through setters before showing
 * a dialog, and the dialog fills its widgets from showEvent. The two tree dialogs fill only while
 * their tree is empty, so showing them again keeps the first tree. All byte strings are shown as
 * UTF-8.
 */
#include "mp3sort/result_dialogs.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cerrno>
#include <cstring>

#include "mp3sort/cd_plan.hpp"
#include "mp3sort/mp3_sort.hpp"
#include "mp3sort/my_tree_node.hpp"

namespace tunesift {

namespace {

// The size is passed explicitly, so the whole byte string is converted, including any embedded
// zero bytes.
QString shown(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Every dialog starts at 800×500 with a resize grip.
void set_up(QDialog& dialog, const QString& title) {
    dialog.setWindowTitle(title);
    dialog.resize(800, 500);
    dialog.setSizeGripEnabled(true);
}

// A single column with no header, shared by the sorted and distributed dialogs.
QTreeWidget* make_tree() {
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    return tree;
}

}  // namespace

// ---- DISPLAY_FILES_DIALOG ----

DISPLAY_FILES_DIALOG::DISPLAY_FILES_DIALOG(QWidget* parent) : QDialog(parent) {
    list_ = new QListWidget;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    set_up(*this, dialog_title);
}

// Refills on every show, so names set after an earlier show still appear.
void DISPLAY_FILES_DIALOG::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    fill_list();
}

// Clearing first keeps repeated fills from duplicating rows. When no names were set (nullopt), the
// list stays empty.
void DISPLAY_FILES_DIALOG::fill_list() {
    list_->clear();
    if (!names_) return;
    for (const auto& name : *names_) list_->addItem(shown(name));
}

// ---- DISPLAY_SORTED_DIALOG ----

DISPLAY_SORTED_DIALOG::DISPLAY_SORTED_DIALOG(QWidget* parent) : QDialog(parent) {
    box_ = new QVBoxLayout(this);
    tree_ = make_tree();
    button_box_ = new QHBoxLayout;
    ok_button_ = new QPushButton(QStringLiteral("Speichern"));
    cancel_button_ = new QPushButton(QStringLiteral("Abbrechen"));
    // With autoDefault off, a button does not become the dialog's default when it gets focus, so
    // Enter does not press it.
    ok_button_->setAutoDefault(false);
    cancel_button_->setAutoDefault(false);
    button_box_->addWidget(ok_button_);
    button_box_->addWidget(cancel_button_);
    // Stretch 1 gives the tree all extra height, and the button row keeps its natural size.
    box_->addWidget(tree_, 1);
    box_->addLayout(button_box_, 0);
    // Both buttons go through on_close, so is_save_ records the choice before the dialog closes.
    connect(ok_button_, &QPushButton::clicked, this, [this] { on_close(true); });
    connect(cancel_button_, &QPushButton::clicked, this, [this] { on_close(false); });
    set_up(*this, dialog_title);
}

// Only the pointer is kept, so the vector must still exist when fill_tree runs. The output string
// becomes the top node's text.
void DISPLAY_SORTED_DIALOG::set_result(const std::vector<std::unique_ptr<MP3_DIRECTORY>>* directories,
                                       std::optional<std::string> output) {
    directories_ = directories;
    output_ = std::move(output);
}

void DISPLAY_SORTED_DIALOG::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Fills only once; without this check, a second show would add another top-level node.
    if (tree_->topLevelItemCount() == 0) fill_tree();
}

void DISPLAY_SORTED_DIALOG::fill_tree() {
    // The top node's text is empty when no output was given.
    auto* top = new MY_TREE_NODE(output_.value_or(std::string()));
    tree_->addTopLevelItem(top);
    // With a null pointer, the tree holds just the top node.
    if (directories_ != nullptr)
        for (const auto& group : *directories_) add_group_node(*group, *top);
    tree_->expandAll();
}

void DISPLAY_SORTED_DIALOG::add_group_node(const MP3_DIRECTORY& group, MY_TREE_NODE& parent) {
    // One node per group, named after it, with one child per file showing the file's target name.
    auto* node = new MY_TREE_NODE(group.name());
    parent.addChild(node);
    for (const auto& file : group.files()) add_file_node(*file, *node);
}

void DISPLAY_SORTED_DIALOG::add_file_node(const MP3_FILE& file, MY_TREE_NODE& parent) {
    parent.addChild(new MY_TREE_NODE(file.target_file_name()));
}

// is_save_ is set before accept or reject, so a caller that reads is_save() after exec() sees the
// user's choice.
void DISPLAY_SORTED_DIALOG::on_close(bool save) {
    is_save_ = save;
    if (save)
        QDialog::accept();
    else
        QDialog::reject();
}

// Escape and the window's close button both lead to reject(). Routing them through on_close(false)
// leaves is_save_ false.
void DISPLAY_SORTED_DIALOG::reject() { on_close(false); }

// ---- DISPLAY_DISTRIBUTED_DIALOG ----

DISPLAY_DISTRIBUTED_DIALOG::DISPLAY_DISTRIBUTED_DIALOG(QWidget* parent) : QDialog(parent) {
    tree_ = make_tree();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tree_);
    set_up(*this, dialog_title);
}

// Defined out of line because the header only forward-declares set_aside_directory, and destroying
// the vector member needs its complete type.
DISPLAY_DISTRIBUTED_DIALOG::~DISPLAY_DISTRIBUTED_DIALOG() = default;

void DISPLAY_DISTRIBUTED_DIALOG::set_set_aside(std::vector<set_aside_directory> directories) {
    set_aside_ = std::move(directories);
}

void DISPLAY_DISTRIBUTED_DIALOG::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (tree_->topLevelItemCount() == 0) fill_tree();
}

void DISPLAY_DISTRIBUTED_DIALOG::fill_tree() {
    // The CD nodes are added under "CDs:" before it joins the tree. The set-aside heading becomes
    // a second top-level node only when there is something to list.
    auto* top = new MY_TREE_NODE("CDs:");
    if (collection_ != nullptr)
        for (const auto& cd : collection_->items()) add_cd_node(*cd, *top);
    tree_->addTopLevelItem(top);
    if (!set_aside_.empty()) {
        auto* left_out = new MY_TREE_NODE(set_aside_heading);
        for (const auto& directory : set_aside_) left_out->addChild(new MY_TREE_NODE(set_aside_text(directory)));
        tree_->addTopLevelItem(left_out);
    }
    tree_->expandAll();
}

void DISPLAY_DISTRIBUTED_DIALOG::add_cd_node(const CD_CLASS& cd, MY_TREE_NODE& parent) {
    // The counter is never reset, so numbering continues across calls. Because fill_tree runs once
    // per tree, CDs get 1, 2, 3 in collection order; the third reads caption() + " 3".
    ++cd_number_;
    auto* node = new MY_TREE_NODE(CD_CLASS::caption() + " " + std::to_string(cd_number_));
    parent.addChild(node);
    for (const auto& directory : cd.directory_collection().items()) add_directory_node(*directory, *node);
}

void DISPLAY_DISTRIBUTED_DIALOG::add_directory_node(const DIRECTORY_CLASS& directory, MY_TREE_NODE& parent) {
    // Each directory is a leaf showing its description.
    parent.addChild(new MY_TREE_NODE(directory.description()));
}

// ---- DISPLAY_UNWRITTEN_DIALOG ----

DISPLAY_UNWRITTEN_DIALOG::DISPLAY_UNWRITTEN_DIALOG(QWidget* parent) : QDialog(parent) {
    auto* box = new QVBoxLayout(this);
    list_ = new QListWidget;
    ok_button_ = new QPushButton(QStringLiteral("OK"));
    ok_button_->setMinimumWidth(120);
    auto* button_box = new QHBoxLayout;
    // The stretch pushes the OK button to the right edge.
    button_box->addStretch(1);
    button_box->addWidget(ok_button_);
    box->addWidget(new QLabel(heading));
    box->addWidget(list_, 1);
    box->addLayout(button_box, 0);
    // OK only accepts; this dialog records no choice.
    connect(ok_button_, &QPushButton::clicked, this, &QDialog::accept);
    set_up(*this, dialog_title);
}

// Clearing first means a second call replaces the rows instead of adding to them. Rows follow the
// order of files.
void DISPLAY_UNWRITTEN_DIALOG::set_files(const std::vector<unwritten_file>& files) {
    list_->clear();
    for (const auto& file : files) list_->addItem(row_text(file));
}

// Produces source, arrow, target, then the reason, e.g. "a.mp3 → out/a.mp3: nicht gefunden" for
// ENOENT.
QString DISPLAY_UNWRITTEN_DIALOG::row_text(const unwritten_file& file) {
    return shown(file.source) + QStringLiteral(" \u2192 ") + shown(file.target) + QStringLiteral(": ") +
           reason_text(file.error);
}

// Common errno values get German texts, with EACCES and EPERM sharing one. EEXIST is worded as "no
// free name left" and EINVAL as "not an ordinary file". Any other code falls back to strerror,
// read in the local 8-bit encoding.
QString DISPLAY_UNWRITTEN_DIALOG::reason_text(int error) {
    switch (error) {
        case ENOENT: return QStringLiteral("nicht gefunden");
        case EACCES:
        case EPERM: return QStringLiteral("keine Berechtigung");
        case ENOSPC: return QStringLiteral("kein Platz mehr auf dem Datenträger");
        case EDQUOT: return QStringLiteral("Speicherkontingent erschöpft");
        case EROFS: return QStringLiteral("Datenträger ist schreibgeschützt");
        case ENOTDIR: return QStringLiteral("ein Teil des Pfads ist kein Verzeichnis");
        case EISDIR: return QStringLiteral("ist ein Verzeichnis");
        case EEXIST: return QStringLiteral("kein freier Name mehr");
        case EFBIG: return QStringLiteral("Datei zu groß");
        case ENAMETOOLONG: return QStringLiteral("Name zu lang");
        case EINVAL: return QStringLiteral("keine gewöhnliche Datei");
        case EIO: return QStringLiteral("Ein-/Ausgabefehler");
        default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

}  // namespace tunesift
