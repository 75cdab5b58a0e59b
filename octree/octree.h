// Everything of the octree library in one include.
#pragma once

#include "octree/bounds_octree.h"
#include "octree/bounds_octree_node.h"
#include "octree/bounds_octree_node_search.h"
#include "octree/child_layout.h"
#include "octree/detail/box_entries.h"
#include "octree/detail/node_base.h"
#include "octree/detail/pool.h"
#include "octree/detail/tree_base.h"
#include "octree/frustum.h"
#include "octree/geometry.h"
#include "octree/log.h"
#include "octree/point_octree.h"
#include "octree/point_octree_node.h"
#include "octree/point_octree_node_search.h"
#include "octree/view_volume.h"
#include "octree/entry_list.h"
