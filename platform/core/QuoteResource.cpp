/*
 * Returns one ORBHQResource shared by every caller, built on first use.
 */
#include "host/QuoteResource.h"

ORBHQResource* ORBHQResource::GetInstance() {
  static ORBHQResource resource;
  return &resource;
}
