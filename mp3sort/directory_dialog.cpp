/*
 * Builds the directory-choosing dialog: a lazily filled directory tree on the left, a list of
 * chosen directories and a read-only output line on the right, and a row of buttons below. The
 * tree gets one top node when the dialog is first shown. A node's sub-directories are read only
 * when it is expanded or added. The add button puts the selected node and every directory below it
 * into the list, or with only_leaf_directories_ just those without sub-directories. OK turns the
 * list into input_ and accepts; cancel and reject clear input_, after which selected_files()
 * returns nothing.
 */
#include "mp3sort/directory_dialog.hpp"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "mp3sort/directory_walk.hpp"
#include "mp3sort/file_access.hpp"
#include "mp3sort/my_tree_node.hpp"

namespace tunesift {

namespace {

// Text for display only: the bytes are decoded as UTF-8, and the exact bytes are kept separately
// under path_role so that names that are not valid UTF-8 still come back unchanged.
QString shown(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Item data role under which each list row keeps its path as a QByteArray; add_input_path reads it
// back.
constexpr int path_role = Qt::UserRole;

}  // namespace

// ---- FILE_SYSTEM_STRUCTURE_CONVERTER ----

void FILE_SYSTEM_STRUCTURE_CONVERTER::fill_tree(QTreeWidget& tree, const std::string& root) {
    if (root == "ALL") {
        // One top node for the whole file system; an empty text could not
        // be clicked sensibly, so it reads "/".
        tree.addTopLevelItem(directory_node("/", "/", ""));
        return;
    }
    // Any other root appears only if it is an existing directory, with stat following links. For
    // example "/music" gives text "/music", node path "/music/" and directory "/music". A missing
    // root leaves the tree empty.
    if (is_existing_directory(root)) tree.addTopLevelItem(directory_node(root, node_path_of(root), root));
}

MY_TREE_NODE* FILE_SYSTEM_STRUCTURE_CONVERTER::directory_node(const std::string& text, const std::string& node_path,
                                                               const std::string& directory) {
    return new MY_TREE_NODE(text, node_path, directory);
}

void FILE_SYSTEM_STRUCTURE_CONVERTER::populate(MY_TREE_NODE& node) {
    // The flag is set before reading, so each node is read at most once, whether it is reached by
    // expansion or by add_node.
    if (node.is_populated()) return;
    node.set_populated();
    const std::string& p = node.directory();
    // An empty directory stands for the file-system root: "/" is listed, and a child becomes
    // "/usr" with node path "/usr/". For "/music", "/music/" is listed and a child becomes
    // "/music/rock" with node path "/music/rock/".
    for (const std::string& e : sub_directory_names(p.empty() ? "/" : p + "/")) {
        std::string child = p + "/" + e;
        node.addChild(directory_node(e, child + "/", child));
    }
    // The expand arrow stays only on nodes that turned out to have sub-directories.
    node.setChildIndicatorPolicy(node.childCount() > 0 ? QTreeWidgetItem::ShowIndicator
                                                      : QTreeWidgetItem::DontShowIndicator);
}

void FILE_SYSTEM_STRUCTURE_CONVERTER::add_files_of_directory(std::vector<std::string>& list, std::string& path) {
    // files_of_directories takes a vector and may append "/" to its elements, so the path goes
    // through a one-element vector.
    std::vector<std::string> one{path};
    for (auto& f : files_of_directories(one)) list.push_back(std::move(f));
    // Write back the path as files_of_directories left it, with its trailing "/".
    path = one.front();
}

// on_set_output and add_node turn an empty result into the empty string.
std::optional<std::string> FILE_SYSTEM_STRUCTURE_CONVERTER::node_path(const MY_TREE_NODE& node) { return node.data(); }

// ---- DIRECTORY_DIALOG ----

DIRECTORY_DIALOG::DIRECTORY_DIALOG(QWidget* parent) : QDialog(parent) { initialize(); }

// Builds the layout once: the tree, a narrow button column and the list with its output line sit
// side by side and take all extra height, with a button row below. The signals are wired last.
// Widgets and layouts become children of the dialog through big_box_.
void DIRECTORY_DIALOG::initialize() {
    big_box_ = new QVBoxLayout(this);
    big_box_->setSpacing(5);
    box_ = new QHBoxLayout;
    box_->setSpacing(5);

    tree_ = new QTreeWidget;
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    list_ = new QListWidget;
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    output_path_ = new QLineEdit(output_label_text);
    output_path_->setReadOnly(true);

    add_button_ = new QPushButton(QStringLiteral(">"));
    set_output_button_ = new QPushButton(QStringLiteral(">"));
    add_button_->setToolTip(QStringLiteral("Verzeichnis hinzufügen"));
    set_output_button_->setToolTip(QStringLiteral("Als Ausgabepfad setzen"));
    delete_all_button_ = new QPushButton(QStringLiteral("Alles löschen"));
    delete_selected_button_ = new QPushButton(QStringLiteral("Ausgewählte löschen"));
    ok_button_ = new QPushButton(QStringLiteral("OK"));
    cancel_button_ = new QPushButton(QStringLiteral("Abbrechen"));
    // Without auto-default, focusing OK or cancel does not make it the button that Enter presses.
    ok_button_->setAutoDefault(false);
    cancel_button_->setAutoDefault(false);

    medium_box_ = new QWidget;
    auto* medium = new QVBoxLayout(medium_box_);
    medium->setContentsMargins(0, 0, 0, 0);
    medium->addWidget(add_button_);
    medium->addWidget(set_output_button_);
    // A narrow middle column: at least 30 wide, never wider than it needs.
    medium_box_->setMinimumWidth(30);
    medium_box_->setFixedWidth(36);
    // The add button stretches to the column's height while the output button keeps a fixed
    // height; the Ignored width lets both fit the 36-wide column.
    add_button_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    set_output_button_->setMinimumHeight(20);
    set_output_button_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    right_box_ = new QVBoxLayout;
    right_box_->addWidget(list_);
    right_box_->addWidget(output_path_);
    output_path_->setMinimumHeight(20);
    output_path_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    box_->addWidget(tree_);
    box_->addWidget(medium_box_);
    box_->addLayout(right_box_);

    bottom_button_box_ = new QWidget;
    auto* bottom = new QHBoxLayout(bottom_button_box_);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(2);
    // All four bottom buttons get the same fixed 120-wide minimum; the stretch after them pushes
    // them to the left.
    for (QPushButton* b : {ok_button_, cancel_button_, delete_all_button_, delete_selected_button_}) {
        b->setMinimumWidth(120);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        bottom->addWidget(b);
    }
    bottom->addStretch(1);
    bottom_button_box_->setMinimumHeight(30);
    bottom_button_box_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // Stretch factor 1 gives the tree and list row all extra height; the button row keeps its
    // fixed height.
    big_box_->addLayout(box_, 1);
    big_box_->addWidget(bottom_button_box_);

    connect(add_button_, &QPushButton::clicked, this, [this] { on_add(); });
    connect(set_output_button_, &QPushButton::clicked, this, [this] { on_set_output(); });
    // Delete-all clears the list directly; input_ is built from the list only when OK is pressed.
    connect(delete_all_button_, &QPushButton::clicked, list_, &QListWidget::clear);
    connect(delete_selected_button_, &QPushButton::clicked, this, [this] { on_delete_selected(); });
    connect(ok_button_, &QPushButton::clicked, this, [this] { on_close(true); });
    connect(cancel_button_, &QPushButton::clicked, this, [this] { on_close(false); });
    // The cast holds because fill_tree and populate create every tree item through directory_node.
    connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        populate(*static_cast<MY_TREE_NODE*>(item));
    });

    setWindowTitle(dialog_title);
    resize(800, 500);
    setSizeGripEnabled(true);
}

// Backslashes become slashes, so "C:\\music" turns into "C:/music", while "ALL" passes unchanged.
// The root takes effect only if set before the dialog is first shown, since the tree is filled
// once.
void DIRECTORY_DIALOG::set_root_directory(const std::string& root) {
    root_directory_ = root;
    for (char& c : root_directory_)
        if (c == '\\') c = '/';
}

// Empty unless OK was pressed; otherwise the non-directory entries directly inside each chosen
// directory, in list order. Each path in input_ gains a trailing "/" if it lacked one.
std::vector<std::string> DIRECTORY_DIALOG::selected_files() {
    std::vector<std::string> files;
    if (!input_) return files;
    for (std::string& path : *input_) add_files_of_directory(files, path);
    return files;
}

void DIRECTORY_DIALOG::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    on_show();
}

void DIRECTORY_DIALOG::on_show() {
    // filled_ keeps the tree from being rebuilt each time the dialog is shown again.
    if (filled_) return;
    filled_ = true;
    fill_tree(*tree_, root_directory_);
}

MY_TREE_NODE* DIRECTORY_DIALOG::selected_node() const {
    QTreeWidgetItem* item = tree_->currentItem();
    // A current item that is no longer selected does not count, so add and set-output then do
    // nothing.
    if (item == nullptr || !item->isSelected()) return nullptr;
    return static_cast<MY_TREE_NODE*>(item);
}

void DIRECTORY_DIALOG::on_add() {
    if (MY_TREE_NODE* node = selected_node()) add_node(*node);
}

// Recursive: reads the node's sub-directories first and adds a row for the node unless
// only_leaf_directories_ is set and it has children. It then descends into every child, so adding
// a high node reads its whole subtree from disk. Adding the same node twice gives two rows.
void DIRECTORY_DIALOG::add_node(MY_TREE_NODE& node) {
    populate(node);
    if (!only_leaf_directories_ || node.childCount() == 0) {
        std::string path = node_path(node).value_or(std::string());
        auto* row = new QListWidgetItem(shown(path), list_);
        // The raw bytes are stored because the shown text may have lost bytes that are not valid
        // UTF-8.
        row->setData(path_role, QByteArray(path.data(), static_cast<qsizetype>(path.size())));
    }
    for (int i = 0; i < node.childCount(); ++i) add_node(*node.child_node(i));
}

void DIRECTORY_DIALOG::on_delete_selected() {
    // Each selected row is detached by its current index and then deleted, which frees the item.
    for (QListWidgetItem* row : list_->selectedItems()) delete list_->takeItem(list_->row(row));
}

void DIRECTORY_DIALOG::on_set_output() {
    MY_TREE_NODE* node = selected_node();
    if (node == nullptr) return;
    output_ = node_path(*node);
    // The line shows the label followed by the path, for example "Ausgabepfad : /music/".
    output_path_->setText(output_label_text + shown(output_.value_or(std::string())));
}

void DIRECTORY_DIALOG::add_input_path(const QListWidgetItem& row) {
    QByteArray bytes = row.data(path_role).toByteArray();
    // Reached only after on_close has emplaced input_; the stored bytes are copied exactly.
    input_->emplace_back(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// OK rebuilds input_ from all rows in list order, replacing any earlier result; cancel leaves it
// empty, so input() tells the caller which way the dialog closed.
void DIRECTORY_DIALOG::on_close(bool ok) {
    if (ok) {
        input_.emplace();
        for (int i = 0; i < list_->count(); ++i) add_input_path(*list_->item(i));
        QDialog::accept();
    } else {
        input_.reset();
        QDialog::reject();
    }
}

// Escape and the window's close button go through reject, so they clear input_ just as cancel
// does.
void DIRECTORY_DIALOG::reject() { on_close(false); }

}  // namespace tunesift
